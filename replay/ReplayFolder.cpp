/*
 * Finds, creates, names and prunes the folder of recordings. Names are built from a local time
 * stamp, a map and an optional number, and IsReplayFileName accepts only that shape, so pruning
 * touches nothing else in the folder. PruneReplays lists the regular files with such names and
 * measures each one's play through RecordedPlaySeconds only when there are more than `keep`. It
 * then sorts them newest first by modification time and removes, each under an exclusive lock,
 * those past the first `keep` of their class, long or short. RecordedPlaySeconds trusts an end
 * record found in the file's last bytes, and otherwise counts frames through a ReplayReader under
 * fixed bounds.
 */
#include "replay/ReplayFolder.h"

#include "replay/ReplayReader.h"
#include "replay/ReplayRecording.h"
#include "replay/ReplayRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
// The length strftime writes for "%Y-%m-%dT%H-%M-%S" with a four-digit year; names are checked
// against this fixed length.
constexpr std::size_t StampLength = 19;  // "2026-12-17T11-30-05"

// True when the `count` characters from `from` are all ASCII digits; the caller must make sure
// they exist, and a count of 0 gives true.
bool Digits(const std::string& text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Only the first StampLength characters are checked, so a name may go on after the stamp; each 'd'
// takes one digit and every other position must match exactly. Values are not range-checked: a
// month of 99 passes.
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

// A recording that pruning may remove, and what orders it.
struct Candidate {
    std::string Name;
    std::time_t Written = 0;
    // Starts true, so a recording that is never measured (keep or fewer in all, or a file that
    // will not open) counts as long.
    bool Long = true;
};

// The recording `name` opened without following a link and locked for
// removal; -1 when it is no regular file or another writer holds it.
int OpenToRemove(int directory, const std::string& name)
{
    // O_NONBLOCK keeps the open from waiting if the name has meanwhile become a FIFO, and
    // O_NOFOLLOW fails on a link.
    const int file = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return -1;
    struct stat status {};
    // LOCK_NB makes flock fail at once instead of waiting when a writer holds the file; the lock
    // taken here lasts until the descriptor is closed, after the unlink.
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || ::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return -1;
    }
    return file;
}

// Newest first; the future counts as older than every past.
bool Newer(const Candidate& a, const Candidate& b, std::time_t now)
{
    // A future time sorts after every past or present one. With now at 100, a written at 90 and b
    // at 150 makes a the newer.
    const bool aFuture = a.Written > now;
    const bool bFuture = b.Written > now;
    if (aFuture != bFuture)
        return bFuture;
    if (a.Written != b.Written)
        return a.Written > b.Written;
    // Equal times fall back to the name, the larger first, so the order stays strict for
    // std::sort.
    return a.Name > b.Name;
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
        // Searching from index 1 skips the root's own slash: for "/a/b" the parts made are "/a"
        // and then "/a/b". On the last pass slash is npos and substr takes the whole path.
        const std::string part = folder.substr(0, slash);
        // EEXIST is accepted for every part; whether the last one is really a folder is decided by
        // the stat below, which follows links.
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
    // On a failed conversion the name still gets a stamp of the right shape, all zeros, so
    // IsReplayFileName still accepts it.
    if (!::localtime_r(&start, &local) || std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local) == 0)
        std::strcpy(stamp, "0000-00-00T00-00-00");
    std::string name = std::string(stamp) + "-" + map;
    // A number of 1 or less gives no suffix, which is why IsReplayFileName refuses "-1".
    if (number > 1)
        name += "-" + std::to_string(number);
    return name + ReplaySuffix;
}

bool IsReplayFileName(const std::string& name)
{
    const std::size_t suffix = std::strlen(ReplaySuffix);
    // The shortest accepted name is a stamp, a dash, one map character and the suffix: StampLength
    // + 2 + suffix characters.
    if (name.size() < StampLength + 2 + suffix || !IsStamp(name) || name[StampLength] != '-' ||
        name.compare(name.size() - suffix, suffix, ReplaySuffix) != 0)
        return false;
    // `rest` lies between the dash after the stamp and ".replay": for a name ending
    // "-canyon-3.replay" it is "canyon-3", split at its first dash into map and number.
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

namespace {

// The seconds of play of a recording's frames, up to `enough`; -1 when it is
// refused or would cost more than the bounds.
double CountedPlaySeconds(int file, double enough)
{
    // The reader works through its own duplicate of the descriptor. With withStart false it checks
    // the start state's checksum without unpacking it, and LimitUnpacking refuses any block that
    // would take unpacking past MostBytesUnpacked.
    ReplayReader reader(file, "recording", false);
    reader.LimitUnpacking(MostBytesUnpacked);
    ReplayFrame frame;
    bool paused = false;
    double seconds = 0.0;
    while (seconds < enough && reader.Next(frame)) {
        // PausedInFrame carries the paused state from frame to frame by its events. A run's frames
        // are like its first frame, so the whole run is added or left out together. Example: a
        // 0.001 s frame followed by a run rest of 999000 microseconds adds 1.0 s.
        paused = PausedInFrame(paused, frame.Events);
        // The rest of a run: frames like this one, paused or not alike.
        const RunRest rest = reader.SkipRun();
        if (!paused)
            seconds += static_cast<double>(frame.FrameSeconds) + static_cast<double>(rest.Microseconds) / 1.0e6;
        // Checked after every frame: passing either bound gives -1, which pruning counts as long,
        // rather than reading on.
        if (reader.FramesGiven() > MostFramesCounted || reader.BlocksRead() > MostBlocksCounted)
            return -1.0;
    }
    // A cut recording still gives the seconds counted, and so does a count stopped at `enough`
    // while still Reading; only a refusal gives -1.
    return reader.Outcome() == ReplayOutcome::Refused ? -1.0 : seconds;
}

}  // namespace

double RecordedPlaySeconds(int file, double enough)
{
    // The tail is read as a record head at its start, then the end payload, then a four-byte
    // little-endian checksum.
    std::uint8_t tail[RecordFrameBytes + EndPayloadBytes] = {};
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return -1.0;
    // A file too short for an end record, or one whose last bytes cannot be read whole, is counted
    // frame by frame instead.
    if (status.st_size < static_cast<off_t>(sizeof tail) ||
        ::pread(file, tail, sizeof tail, status.st_size - static_cast<off_t>(sizeof tail)) !=
            static_cast<ssize_t>(sizeof tail))
        return CountedPlaySeconds(file, enough);
    std::uint8_t kind = 0;
    std::uint32_t length = 0;
    const std::uint8_t* payload = tail + RecordHeadBytes;
    const std::uint8_t* check = payload + EndPayloadBytes;
    // The last byte is widened before its shift by 24 so that the shift is done in unsigned 32
    // bits rather than in int.
    const std::uint32_t checksum = check[0] | (check[1] << 8) | (check[2] << 16) | (std::uint32_t{check[3]} << 24);
    ReplayEnd end;
    // Any mismatch means there is no whole end record at the tail, as in a cut file, and the
    // frames are counted instead. A valid one is taken alone, and its play is returned whole, not
    // held to `enough`.
    if (!ReadRecordHead(tail, kind, length) || kind != EndRecord || length != EndPayloadBytes ||
        checksum != PayloadChecksum(payload, EndPayloadBytes) || !DecodeEnd(payload, EndPayloadBytes, end).empty())
        return CountedPlaySeconds(file, enough);
    return end.PlayMilliseconds / 1000.0;
}

void PruneReplays(const std::string& folder, std::size_t keep, const std::string& own, std::ostream& report,
                  std::time_t now)
{
    // The listing works through a descriptor so that fstatat, openat and unlinkat all resolve
    // names in this same folder.
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // fdopendir takes over the descriptor: closedir at the end closes it, and it is closed by hand
    // only when fdopendir failed.
    DIR* listing = directory >= 0 ? ::fdopendir(directory) : nullptr;
    if (!listing) {
        report << "Replays in \"" << folder << "\" not pruned: " << std::strerror(errno) << std::endl;
        if (directory >= 0)
            ::close(directory);
        return;
    }
    std::vector<Candidate> recordings;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat status {};
        // AT_SYMLINK_NOFOLLOW makes a link count as no regular file, so a link is never a
        // candidate.
        if (name == own || !IsReplayFileName(name) ||
            ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            continue;
        recordings.push_back(Candidate{name, status.st_mtime, true});
    }
    // The play each recording holds, read only when there are more than
    // `keep` of them at all.
    if (recordings.size() > keep)
        for (Candidate& recording : recordings) {
            const int file = ::openat(directory, recording.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (file < 0)
                continue;
            const double seconds = RecordedPlaySeconds(file);
            // -1 (refused or too costly to count) counts as long.
            recording.Long = seconds < 0.0 || seconds >= LongMatchSeconds;
            ::close(file);
        }
    std::sort(recordings.begin(), recordings.end(),
              [now](const Candidate& a, const Candidate& b) { return Newer(a, b, now); });
    // kept[0] counts the short recordings seen so far and kept[1] the long ones, indexed by the
    // bool. With keep 2 and, newest first, long, short, long, long, the third long one is removed.
    std::size_t kept[2] = {0, 0};
    bool said = false;
    for (const Candidate& recording : recordings) {
        if (kept[recording.Long]++ < keep)
            continue;
        // Reopened and locked just before removal: the listing may be stale, and a recording being
        // written holds its lock.
        const int file = OpenToRemove(directory, recording.Name);
        if (file < 0)
            continue;  // gone, replaced by something else, or being written
        // Only the first failed removal is reported, so a pruning says at most one line.
        if (::unlinkat(directory, recording.Name.c_str(), 0) != 0 && !said) {
            report << "Replay \"" << folder << "/" << recording.Name << "\" not removed: " << std::strerror(errno)
                   << std::endl;
            said = true;
        }
        ::close(file);
    }
    ::closedir(listing);
}
