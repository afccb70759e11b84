#include "platform/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

// The installed data, relative to the directory of the executable: Debian's
// layout for games (/usr/games and /usr/share/games/<name>).
constexpr const char* DataBesideExecutable = "../share/games/brimolund/";

// The build's source data directory, when the build compiled it in (a
// package build does not: its game reads only what is installed).
#ifdef BRIMOLUND_BUILD_DATA_DIR
constexpr const char* CompiledBuildTreeData = BRIMOLUND_BUILD_DATA_DIR;
#else
constexpr const char* CompiledBuildTreeData = "";
#endif

bool IsReadableDirectory(const std::string& path)
{
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(path.c_str(), R_OK | X_OK) == 0;
}

std::string ExecutableDirectory()
{
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    const std::string executable(buffer.data(), static_cast<size_t>(length));
    const size_t slash = executable.rfind('/');
    return slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
}

std::string WithSlash(const std::string& directory)
{
    if (directory.empty() || directory.back() == '/')
        return directory;
    return directory + '/';
}

// An absolute form of a directory named by the environment, so that the
// about page's path is absolute and a later change of the working directory
// does not move the data.
std::string Absolute(const std::string& directory)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    return error ? directory : absolute.lexically_normal().string();
}

std::optional<std::string>& ChosenDirectory()
{
    static std::optional<std::string> directory;
    return directory;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : Fd(fd) {}
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return Fd; }
    int Release()
    {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }

private:
    int Fd = -1;
};

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

// The read call of ReadRegularFile; tests replace it.
DataFileReadCall ReadCall = ::read;

}  // namespace

void SetDataFileReadForTests(DataFileReadCall read) { ReadCall = read != nullptr ? read : ::read; }

namespace {

// Reads the regular file at `path` whole into `bytes`; empty, or the reason
// it was not read.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<char>& bytes)
{
    std::string problem;
    std::size_t size = 0;
    const Descriptor file(OpenRegularFile(path, maxBytes, size, problem));
    if (file.Get() < 0)
        return problem;
    // Every pass either reads something or ends the loop.
    bytes.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t piece = ReadOpenedFile(file.Get(), bytes.data() + got, size - got);
        if (piece > 0)
            got += static_cast<std::size_t>(piece);
        else if (piece == 0)
            break;  // the file shrank since it was opened: what is there is the file
        else
            return std::strerror(errno);
    }
    bytes.resize(got);
    return {};
}

}  // namespace

int OpenRegularFile(const std::string& path, std::size_t maxBytes, std::size_t& size, std::string& problem)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        problem = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = std::string(KindOf(status.st_mode)) + ", not a regular file";
        return -1;
    }
    size = static_cast<std::size_t>(status.st_size);
    if (status.st_size < 0 || size > maxBytes) {
        problem = std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " such a file may take";
        return -1;
    }
    return file.Release();
}

ssize_t ReadOpenedFile(int file, void* buffer, std::size_t bytes)
{
    for (;;) {
        const ssize_t piece = ReadCall(file, buffer, bytes);
        if (piece >= 0 || errno != EINTR)
            return piece;
    }
}

std::string InstalledDataDirectory()
{
    const std::string executableDirectory = ExecutableDirectory();
    if (executableDirectory.empty())
        return {};
    return std::filesystem::path(executableDirectory + DataBesideExecutable).lexically_normal().string();
}

std::string BuildTreeDataDirectory() { return WithSlash(CompiledBuildTreeData); }

std::string ChooseDataDirectory(const char* environmentValue, const std::string& installed,
                                const std::string& buildTree, std::ostream& report)
{
    if (environmentValue) {
        const std::string named = environmentValue;
        if (IsReadableDirectory(named)) {
            const std::string directory = WithSlash(Absolute(named));
            report << "brimolund: data from " << directory << " (BRIMOLUND_DATA_DIR)" << std::endl;
            return directory;
        }
        report << "brimolund: BRIMOLUND_DATA_DIR=\"" << named
               << "\" is not a readable directory; it is not used" << std::endl;
    }
    if (IsReadableDirectory(installed))
        return WithSlash(installed);
    if (IsReadableDirectory(buildTree)) {
        report << "brimolund: data from the build's source tree, " << WithSlash(buildTree) << std::endl;
        return WithSlash(buildTree);
    }
    report << "brimolund: no data directory: " << (installed.empty() ? "(unknown)" : installed)
           << " is none" << std::endl;
    return WithSlash(installed);
}

const std::string& DataDirectory()
{
    std::optional<std::string>& chosen = ChosenDirectory();
    if (!chosen)
        chosen = ChooseDataDirectory(std::getenv("BRIMOLUND_DATA_DIR"), InstalledDataDirectory(),
                                     BuildTreeDataDirectory(), std::cerr);
    return *chosen;
}

void SetDataDirectory(const std::string& directory) { ChosenDirectory() = WithSlash(directory); }

std::string DataPath(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/')
        return relative;
    return DataDirectory() + relative;
}

std::optional<std::vector<char>> ReadDataFile(const std::string& name, std::size_t maxBytes,
                                              std::ostream& report)
{
    const std::string path = DataPath(name);
    std::vector<char> bytes;
    const std::string problem = ReadRegularFile(path, maxBytes, bytes);
    if (problem.empty())
        return bytes;
    report << "Data file \"" << path << "\" not read: " << problem << std::endl;
    return std::nullopt;
}

std::optional<std::vector<char>> ReadDataFile(const std::string& name, std::size_t maxBytes)
{
    return ReadDataFile(name, maxBytes, std::cerr);
}
