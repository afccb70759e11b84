#include "replay/ReplayFolder.h"

#include "replay/ReplayRecording.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

constexpr const char* ReplaySuffix = ".replay";
constexpr std::size_t StampLength = 19;  // "2026-12-17T11-30-05"

bool Digits(const std::string& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool IsStamp(const std::string& name)
{
    // Digits everywhere but the separators.
    constexpr const char* Pattern = "dddd-dd-ddTdd-dd-dd";
    if (name.size() < StampLength)
        return false;
    for (std::size_t i = 0; i < StampLength; ++i)
        if (Pattern[i] == 'd' ? !Digits(name, i, 1) : name[i] != Pattern[i])
            return false;
    return true;
}

// A kept recording and what orders it.
struct Recording {
    std::string Name;
    std::string Stamp;
    long Number = 1;
};

// The number of a name IsReplayFileName took (1 without a suffix).
long NumberOf(const std::string& name)
{
    const std::size_t end = name.size() - std::strlen(ReplaySuffix);
    const std::size_t dash = name.rfind('-', end);
    if (dash == std::string::npos || dash < StampLength + 1 || !Digits(name, dash + 1, end - dash - 1))
        return 1;
    return std::strtol(name.c_str() + dash + 1, nullptr, 10);
}

}  // namespace

std::string ReplayFolderPath(std::string& why)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/brimolund/replays";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/brimolund/replays";
    why = "neither XDG_STATE_HOME nor HOME names an absolute folder";
    return {};
}

bool MakeReplayFolder(const std::string& folder, std::string& why)
{
    // Each step from the root down: an existing entry is fine if it is a
    // folder (or a link to one); a missing one is made.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make \"" + part + "\": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        why = std::string(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        why = "not a folder";
        return false;
    }
    return true;
}

std::string ReplayFileName(std::time_t start, const std::string& map, int number)
{
    std::tm local {};
    char stamp[32] = {};
    if (!::localtime_r(&start, &local) || std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local) == 0)
        std::strcpy(stamp, "0000-00-00T00-00-00");
    std::string name = std::string(stamp) + "-" + map;
    if (number > 1)
        name += "-" + std::to_string(number);
    return name + ReplaySuffix;
}

bool IsReplayFileName(const std::string& name)
{
    const std::size_t suffix = std::strlen(ReplaySuffix);
    if (name.size() < StampLength + 2 + suffix || !IsStamp(name) || name[StampLength] != '-' ||
        name.compare(name.size() - suffix, suffix, ReplaySuffix) != 0)
        return false;
    std::string rest = name.substr(StampLength + 1, name.size() - suffix - StampLength - 1);
    const std::size_t dash = rest.find('-');
    if (dash != std::string::npos) {
        const std::string number = rest.substr(dash + 1);
        if (number.empty() || number.size() > 9 || number[0] == '0' || !Digits(number, 0, number.size()) ||
            number == "1")
            return false;
        rest.resize(dash);
    }
    return ValidReplayMapName(rest);
}

void PruneReplays(const std::string& folder, std::size_t keep, std::ostream& report)
{
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = directory >= 0 ? ::fdopendir(directory) : nullptr;
    if (!listing) {
        report << "Replays in \"" << folder << "\" not pruned: " << std::strerror(errno) << std::endl;
        if (directory >= 0)
            ::close(directory);
        return;
    }
    std::vector<Recording> recordings;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat status {};
        if (IsReplayFileName(name) && ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            recordings.push_back(Recording{name, name.substr(0, StampLength), NumberOf(name)});
    }
    // Newest first.
    std::sort(recordings.begin(), recordings.end(), [](const Recording& a, const Recording& b) {
        if (a.Stamp != b.Stamp)
            return a.Stamp > b.Stamp;
        if (a.Number != b.Number)
            return a.Number > b.Number;
        return a.Name > b.Name;
    });
    bool said = false;
    for (std::size_t i = keep; i < recordings.size(); ++i)
        if (::unlinkat(directory, recordings[i].Name.c_str(), 0) != 0 && !said) {
            report << "Replay \"" << folder << "/" << recordings[i].Name << "\" not removed: " << std::strerror(errno)
                   << std::endl;
            said = true;
        }
    ::closedir(listing);
}
