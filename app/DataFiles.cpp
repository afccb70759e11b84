/*
 * Resolves a data file's relative name to a path to read. It gives the name itself when the
 * working directory has an entry of that name, otherwise the copy under the installed directory
 * when that copy exists, and otherwise the name unchanged. The installed directory is computed
 * once from /proc/self/exe, but an override stored by SetInstalledDataDirectory is checked first
 * on every call.
 */
#include "app/DataFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The installed data, relative to the directory of the executable: Debian's
// layout for games (/usr/games and /usr/share/games/<name>).
constexpr const char* DataBesideExecutable = "../share/games/brimolund/";

bool EntryExists(const std::string& path)
{
    struct stat status {};
    // lstat looks at the entry itself, so a dangling symbolic link still counts as present.
    return ::lstat(path.c_str(), &status) == 0;
}

std::string ExecutableDirectory()
{
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink writes no terminating NUL, and a result that fills the whole buffer may be cut
    // short, so that case counts as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    const std::string executable(buffer.data(), static_cast<size_t>(length));
    const size_t slash = executable.rfind('/');
    // The trailing slash is kept: "/usr/games/brimolund" gives "/usr/games/".
    return slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
}

std::string WithSlash(const std::string& directory)
{
    if (directory.empty() || directory.back() == '/')
        return directory;
    return directory + '/';
}

std::string& InstalledDirectoryOverride()
{
    static std::string directory;
    return directory;
}

}  // namespace

const std::string& InstalledDataDirectory()
{
    if (!InstalledDirectoryOverride().empty())
        return InstalledDirectoryOverride();
    // Evaluated on the first call without an override, and reused afterwards.
    static const std::string directory = [] {
        const std::string executableDirectory = ExecutableDirectory();
        return executableDirectory.empty() ? std::string() : executableDirectory + DataBesideExecutable;
    }();
    return directory;
}

void SetInstalledDataDirectory(const std::string& directory)
{
    InstalledDirectoryOverride() = WithSlash(directory);
}

std::string DataPath(const std::string& relative)
{
    // Empty and absolute names are never redirected.
    if (relative.empty() || relative.front() == '/' || EntryExists(relative))
        return relative;
    const std::string& installed = InstalledDataDirectory();
    if (installed.empty())
        return relative;
    const std::string candidate = installed + relative;
    return EntryExists(candidate) ? candidate : relative;
}
