// A kept recording changed in one byte anywhere, or in one field of its end
// record with its checksum put right, is refused or replays as different:
// damage never passes as the match it was.
#include "ReplaySamples.h"
#include "combat/Bullet.h"
#include "match/MatchReplay.h"
#include "replay/ReplayReader.h"
#include "replay/ReplayRecords.h"
#include "support/TestSupport.h"
#include "world/WorldGrids.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::filesystem::path Golden = std::filesystem::path(BRIMOLUND_SOURCE_DIR) / "tests" / "replay" / "golden";

// What --check-replay would end with: 2 refused, 1 differs, 0 passes; and
// the frames replayed.
struct Verdict {
    int Status = 2;
    std::string Said;
};

Verdict CheckBytes(const std::vector<std::uint8_t>& bytes)
{
    {
        ReplayReader reader(bytes.data(), bytes.size(), "changed.replay");
        if (ReadThrough(reader) == ReplayOutcome::Refused)
            return {2, reader.Line()};
    }
    AllocateWorldGrids();
    ClearBullets();
    ReplayReader reader(bytes.data(), bytes.size(), "changed.replay");
    const ReplayCheck check = CheckRecordedMatch(reader);
    if (reader.Outcome() == ReplayOutcome::Refused)
        return {2, reader.Line()};
    return check.Same ? Verdict{0, check.Outcome} : Verdict{1, check.Difference};
}

std::vector<std::uint8_t> GoldenBytes()
{
    const std::string bytes = ReadBytes(Golden / "canyon.replay");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

// Every byte of the preamble, of every record's head and of the end record,
// and a stride through the rest, each changed three ways: refused (by the
// checksums), or, where the reader took it, replayed as different.
TEST(ReplayGolden, NoSingleByteChangePasses)
{
    const std::vector<std::uint8_t> bytes = GoldenBytes();
    ASSERT_EQ(CheckBytes(bytes).Status, 0) << CheckBytes(bytes).Said;
    const std::vector<RecordSpan> spans = RecordSpans(bytes);
    ASSERT_GE(spans.size(), 10u);
    ASSERT_EQ(spans.back().Kind, EndRecord);
    ASSERT_EQ(spans.back().End(), bytes.size());

    // 3: every way; 2: the stride's.
    std::vector<int> ways(bytes.size(), 0);
    for (std::size_t at = 0; at < bytes.size(); at += 173)
        ways[at] = 2;
    for (std::size_t at = 0; at < ReplayPreambleBytes; ++at)
        ways[at] = 3;
    for (const RecordSpan& span : spans)
        for (std::size_t at = span.At; at < span.At + RecordHeadBytes; ++at)
            ways[at] = 3;
    for (std::size_t at = spans.back().At; at < bytes.size(); ++at)
        ways[at] = 3;

    std::size_t changes = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::uint8_t masks[] = {0x01, 0x80, 0xff};
        for (int way = 0; way < ways[at]; ++way) {
            const std::uint8_t mask = masks[way];
            std::vector<std::uint8_t> changed = bytes;
            changed[at] ^= mask;
            const Verdict verdict = CheckBytes(changed);
            ++changes;
            EXPECT_NE(verdict.Status, 0) << "byte " << at << " ^ " << int(mask) << " passed: " << verdict.Said;
        }
    }
    EXPECT_GT(changes, 1000u);
}

// The end record's fields changed with its checksum put right, as a crafted
// file would: a frame count or ending out of bounds is refused; another
// winner, play time, state or world is a difference. (An ending of "closed"
// and one of "recording full" hold the same frames: only the writer's bound,
// which the file does not keep, tells them apart.)
TEST(ReplayGolden, AChangedEndRecordIsRefusedOrDiffers)
{
    const std::vector<std::uint8_t> bytes = GoldenBytes();
    ReplayPieces pieces = PiecesOf(bytes);
    ReplayEnd end;
    ASSERT_EQ(DecodeEnd(pieces.End->data(), pieces.End->size(), end), "");
    ASSERT_EQ(end.Ending, ReplayClosed);
    struct Case {
        const char* What;
        std::function<void(ReplayEnd&)> Change;
        int Status;
        std::string Said;  // the start of the line
    } cases[] = {
        {"one frame more", [](ReplayEnd& e) { ++e.Frames; }, 2, "Replay \"changed.replay\" refused: the end record counts"},
        {"one frame less", [](ReplayEnd& e) { --e.Frames; }, 2, "Replay \"changed.replay\" refused: the end record counts"},
        {"an ending of 4", [](ReplayEnd& e) { e.Ending = 4; }, 2, "Replay \"changed.replay\" refused: end record: an ending of 4"},
        {"the player won", [](ReplayEnd& e) { e.Ending = 0; }, 1, "the end: the recording's match ended \"Player Wins\""},
        {"bot 3 won", [](ReplayEnd& e) { e.Ending = 3; }, 1, "the end: the recording's match ended \"Bot3 Wins\""},
        {"a millisecond more of play", [](ReplayEnd& e) { ++e.PlayMilliseconds; }, 1, "the end: the recording's match lasted"},
        {"a millisecond less of play", [](ReplayEnd& e) { --e.PlayMilliseconds; }, 1, "the end: the recording's match lasted"},
        {"the combatants", [](ReplayEnd& e) { e.StateDigest ^= std::uint64_t{1} << 63; }, 1, "the end: the combatants differ"},
        {"the bullets", [](ReplayEnd& e) { e.StateDigest ^= 1; }, 1, "the end: the bullets differ"},
        {"the world", [](ReplayEnd& e) { e.WorldDigest ^= std::uint64_t{1} << 20; }, 1, "the end: the world differs"},
    };
    for (const Case& c : cases) {
        ReplayEnd changed = end;
        c.Change(changed);
        ReplayPieces crafted = pieces;
        crafted.End = EncodeEnd(changed);
        const Verdict verdict = CheckBytes(Assemble(crafted));
        EXPECT_EQ(verdict.Status, c.Status) << c.What << ": " << verdict.Said;
        EXPECT_EQ(verdict.Said.rfind(c.Said, 0), 0u) << c.What << ": " << verdict.Said;
    }
}
