// The wire format's reader and writer: every kind round trips; broken
// packets of every sort are refused with a reason and read nothing past
// their end; the bounds of each kind are tight.
#include "NetSamples.h"
#include "net/NetMessages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Copies the packet into a GuardedBytes buffer and passes its data and size explicitly, so the
// reader sees exactly the given bytes and nothing of the source vector.
NetRead ReadGuarded(const std::vector<std::uint8_t>& bytes, NetSender sender)
{
    const GuardedBytes guarded(std::string(bytes.begin(), bytes.end()));
    return ReadNetMessage(reinterpret_cast<const std::uint8_t*>(guarded.Data()), guarded.Size(), sender);
}

TEST(NetMessages, EveryKindComesBackAsWritten)
{
    for (const NetMessage& message : SampleNetMessages()) {
        SCOPED_TRACE(NetKindName(KindOf(message)));
        ASSERT_EQ(CheckNetMessage(message), "");
        const std::vector<std::uint8_t> bytes = WriteNetMessage(message);
        // The first byte is the kind; the oversized and unknown-kind tests below build packets on
        // that rule.
        EXPECT_EQ(bytes[0], KindOf(message));
        // Read with the sender that sends this kind, since the reader refuses kinds from the wrong
        // side.
        const NetRead read = ReadGuarded(bytes, SenderOf(message));
        ASSERT_TRUE(read.Message) << read.Problem;
        EXPECT_EQ(*read.Message, message);
        EXPECT_EQ(read.Problem, "");
        // Each sample's bytes are kept as a fuzz seed named after its kind.
        KeepAsNetFuzzSeed(std::string("sample-") + NetKindName(KindOf(message)), SenderOf(message), bytes);
    }
}

// Cut anywhere, no packet reads: lengths come before what they count, and
// every kind has fields to its end.
TEST(NetMessages, EveryKindCutShortAtEveryByteIsRefused)
{
    for (const NetMessage& message : SampleNetMessages()) {
        const std::vector<std::uint8_t> bytes = WriteNetMessage(message);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            // Cut 0 gives an empty packet and the largest cut drops only the last byte, so the
            // whole message is never read here. The cast suits the iterator's signed offset.
            const NetRead read = ReadGuarded({bytes.begin(), bytes.begin() + static_cast<long>(cut)}, SenderOf(message));
            EXPECT_FALSE(read.Message) << NetKindName(KindOf(message)) << " cut at " << cut;
            EXPECT_FALSE(read.Problem.empty());
            // Problems must fit on one line.
            EXPECT_EQ(read.Problem.find('\n'), std::string::npos);
        }
    }
}

TEST(NetMessages, TrailingBytesAreRefused)
{
    for (const NetMessage& message : SampleNetMessages()) {
        std::vector<std::uint8_t> bytes = WriteNetMessage(message);
        bytes.push_back(0);
        const NetRead read = ReadGuarded(bytes, SenderOf(message));
        EXPECT_FALSE(read.Message) << NetKindName(KindOf(message));
        // When the written size equals the kind's bound, one extra byte exceeds the bound and the
        // size check refuses it before any field is read; otherwise the fields read to their end
        // and the extra byte is left over. For a kind bounded at 10 whose sample writes 10 bytes,
        // 11 bytes give "more than".
        const bool fixedSize = MaxNetMessageBytes(KindOf(message)) == bytes.size() - 1;
        EXPECT_NE(read.Problem.find(fixedSize ? "more than" : "bytes left over"), std::string::npos) << read.Problem;
    }
}

// (A kind of fixed size is refused by its size; see below.)

// The largest message of each kind is exactly its bound; one byte more is
// refused by its size before any field is read.
TEST(NetMessages, EachKindsBoundIsItsLargestMessage)
{
    for (const NetMessage& message : LargestNetMessages()) {
        const NetKind kind = KindOf(message);
        SCOPED_TRACE(NetKindName(kind));
        ASSERT_EQ(CheckNetMessage(message), "");
        const std::vector<std::uint8_t> bytes = WriteNetMessage(message);
        // A Hello's bound leaves room for later versions.
        const std::size_t largest = kind == NetHelloKind ? 294 : MaxNetMessageBytes(kind);
        EXPECT_EQ(bytes.size(), largest);
        EXPECT_TRUE(ReadGuarded(bytes, SenderOf(message)).Message);
        KeepAsNetFuzzSeed(std::string("largest-") + NetKindName(kind), SenderOf(message), bytes);

        // Zeros after the kind byte would be read as fields if the size were not checked first;
        // the reason must name the bound, showing the size check comes before any field.
        std::vector<std::uint8_t> oversized(MaxNetMessageBytes(kind) + 1, 0);
        oversized[0] = kind;
        const NetRead read = ReadGuarded(oversized, SenderOf(message));
        EXPECT_FALSE(read.Message);
        EXPECT_NE(read.Problem.find("more than " + std::to_string(MaxNetMessageBytes(kind))), std::string::npos)
            << read.Problem;
    }
    // The largest packet of any kind is a Start at its bound.
    EXPECT_EQ(MaxNetPacketBytes(), MaxNetMessageBytes(NetStartKind));
}

TEST(NetMessages, UnknownKindsAndEmptyPacketsAreRefused)
{
    // An empty packet has a reason of its own, exactly this text.
    EXPECT_EQ(ReadGuarded({}, NetSender::Guest).Problem, "an empty packet");
    int known = 0;
    for (int kind = 0; kind < 256; ++kind) {
        // A kind counts as known exactly when it has a nonzero bound; each unknown kind byte,
        // followed by three bytes, is refused for both senders.
        if (MaxNetMessageBytes(static_cast<std::uint8_t>(kind)) > 0) {
            ++known;
            continue;
        }
        for (const NetSender sender : {NetSender::Host, NetSender::Guest}) {
            const NetRead read = ReadGuarded({static_cast<std::uint8_t>(kind), 1, 0, 0}, sender);
            EXPECT_FALSE(read.Message);
            EXPECT_NE(read.Problem.find("unknown kind"), std::string::npos) << read.Problem;
        }
    }
    // Adding or removing a kind changes this count.
    EXPECT_EQ(known, 10);
}

TEST(NetMessages, EachSideSendsOnlyItsOwnKinds)
{
    for (const NetMessage& message : SampleNetMessages()) {
        const NetKind kind = KindOf(message);
        const std::vector<std::uint8_t> bytes = WriteNetMessage(message);
        for (const NetSender sender : {NetSender::Host, NetSender::Guest}) {
            const NetRead read = ReadGuarded(bytes, sender);
            // A read succeeds exactly when the sender may send the kind, so direction is enforced
            // by the reader itself.
            EXPECT_EQ(read.Message.has_value(), MaySend(sender, kind)) << NetKindName(kind);
        }
    }
    // Bye goes both ways, Input only from guests and Frame only from hosts.
    EXPECT_TRUE(MaySend(NetSender::Host, NetByeKind));
    EXPECT_TRUE(MaySend(NetSender::Guest, NetByeKind));
    EXPECT_FALSE(MaySend(NetSender::Host, NetInputKind));
    EXPECT_FALSE(MaySend(NetSender::Guest, NetFrameKind));
}

// A body of `size` bytes of one nonzero filler value.
std::vector<std::uint8_t> Body(std::size_t size) { return std::vector<std::uint8_t>(size, 0x5a); }

// A single moment at stamp 2 under a Through of 3 meets the ordering rules, so only the key,
// button, pointer and press fields under test can cause a refusal.
NetInput InputWith(std::uint8_t keys, std::uint8_t buttons, std::int32_t x, std::int32_t y, std::uint8_t presses)
{
    NetInput input;
    input.Through = 3;
    input.Moments = {NetMoment{2, {keys, buttons, x, y}, presses, false}};
    return input;
}

// Moments with empty state at the given stamps, for the count and ordering rules alone.
NetInput InputOfMoments(std::uint64_t through, std::vector<std::uint64_t> stamps)
{
    NetInput input;
    input.Through = through;
    for (const std::uint64_t stamp : stamps)
        input.Moments.push_back(NetMoment{stamp, {}, 0, false});
    return input;
}

// Stamps run clock, clock + 1 and so on: PeersOf(1000, 3, 12) stamps 1000 to 1011, and
// PeersOf(MaxNetStamp - 1, 0, 2) reaches MaxNetStamp, which the cases below expect refused.
NetPeers PeersOf(std::uint64_t clock, std::uint8_t place, std::size_t moments)
{
    NetPeers peers;
    peers.Clock = clock;
    for (std::size_t i = 0; i < moments; ++i)
        peers.Moments.push_back(NetPlaceMoment{place, NetMoment{clock + i, {}, 0, false}});
    return peers;
}

NetStart StartWithRandom(std::uint8_t front, std::uint8_t rear)
{
    // Starts from UnseededRandomState and then overwrites both taps, so only Front and Rear decide
    // the outcome.
    NetStart start{"ice", 1.0f, 2.0f, Body(1), UnseededRandomState()};
    start.Random.Front = front;
    start.Random.Rear = rear;
    return start;
}

// Each field just inside and just outside its bounds.
TEST(NetMessages, EachFieldIsHeldToItsBounds)
{
    // Non-finite floats probe the start position's finiteness check.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* Name;
        NetMessage Message;
        const char* Refusal;  // part of the reason; empty: accepted
    };
    // Cases come in pairs around each bound: a version of 32 characters is accepted and 33 refused
    // with the length in the reason; 16 moments whose last stamp equals Through 100 pass, while
    // stamp 101 is refused as out of order; taps 3 and 0 pass, 4 and 0 do not, and 33 and 30 are 3
    // apart yet refused as beyond the words.
    const Case cases[] = {
        {"version of 32", NetHello{NetProtocolVersion, std::string(32, 'v'), "b"}, ""},
        {"version of 33", NetHello{NetProtocolVersion, std::string(33, 'v'), "b"}, "game version of length 33"},
        {"version with a tab", NetHello{NetProtocolVersion, "0.1\t", "b"}, "printable"},
        {"build of 257", NetHello{NetProtocolVersion, "0.1.0", std::string(257, 'b')}, "build of length 257"},
        {"build with a newline", NetHello{NetProtocolVersion, "0.1.0", "gcc\n"}, "printable"},
        {"seat 1", NetWelcome{1, "b"}, ""},
        {"seat 3", NetWelcome{3, "b"}, ""},
        {"seat 0", NetWelcome{0, "b"}, "seat 0 outside 1..3"},
        {"seat 4", NetWelcome{4, "b"}, "seat 4 outside 1..3"},
        {"build with a DEL", NetWelcome{1, "b\x7f"}, "printable"},
        {"refusal 0", NetRefused{static_cast<NetRefusal>(0), 1, "v", "b"}, "reason 0 outside 1..5"},
        {"refusal 5", NetRefused{NetRefusal::Malformed, 1, "v", "b"}, ""},
        {"refusal 6", NetRefused{static_cast<NetRefusal>(6), 1, "v", "b"}, "reason 6 outside 1..5"},
        {"seats 1..3", NetLobby{0x07, false}, ""},
        {"a fourth seat", NetLobby{0x08, true}, "beyond seats 1..3"},
        {"map canyon", NetStart{"canyon", 1.0f, 2.0f, Body(1), {}}, ""},
        {"map empty", NetStart{"", 1.0f, 2.0f, Body(1), {}}, "map name"},
        {"map with a capital", NetStart{"Canyon", 1.0f, 2.0f, Body(1), {}}, "map name"},
        {"map of 33", NetStart{std::string(33, 'a'), 1.0f, 2.0f, Body(1), {}}, "map name of length 33"},
        {"start x NaN", NetStart{"ice", nan, 2.0f, Body(1), {}}, "not finite"},
        {"start z infinite", NetStart{"ice", 1.0f, -infinity, Body(1), {}}, "not finite"},
        {"start state empty", NetStart{"ice", 1.0f, 2.0f, {}, {}}, "start state of 0 bytes"},
        {"start state of 1 MiB + 1", NetStart{"ice", 1.0f, 2.0f, Body(MaxNetStartState + 1), {}}, "more than"},
        {"frame body empty", NetFrame{0, {}}, "frame body of 0 bytes"},
        {"frame body of 16 KiB", NetFrame{0, Body(MaxNetFrameBody)}, ""},
        {"frame body of 16 KiB + 1", NetFrame{0, Body(MaxNetFrameBody + 1)}, "more than"},
        {"every key and button", InputWith(ReplayAllKeys, ReplayAllButtons, 0, 0, 0), ""},
        {"a sixth key", InputWith(0x20, 0, 0, 0, 0), "keys 0x20 beyond 0x1f"},
        {"a third button", InputWith(0, 0x04, 0, 0, 0), "buttons 0x04 beyond 0x03"},
        {"pointer at the bounds", InputWith(0, 0, -100000, 100000, 15), ""},
        {"pointer x beyond", InputWith(0, 0, 100001, 0, 0), "pointer coordinate 100001"},
        {"pointer y beyond", InputWith(0, 0, 0, -100001, 0), "pointer coordinate -100001"},
        {"pointer at the int's end", InputWith(0, 0, std::numeric_limits<std::int32_t>::min(), 0, 0), "pointer"},
        {"16 pause presses", InputWith(0, 0, 0, 0, 16), "16 pause presses"},
        {"16 moments in order", InputOfMoments(100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 100}), ""},
        {"17 moments", InputOfMoments(100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
         "17 moments, more than 16"},
        {"moments out of order", InputOfMoments(100, {5, 4}), "out of order"},
        {"two moments at one stamp", InputOfMoments(100, {5, 5}), "out of order"},
        {"a moment past the clock", InputOfMoments(100, {101}), "out of order"},
        {"a clock at the end of time", InputOfMoments(MaxNetStamp, {}), "beyond the match's clock"},
        {"12 relayed moments", PeersOf(1000, 3, 12), ""},
        {"13 relayed moments", PeersOf(1000, 3, 13), "13 moments, more than 12"},
        {"a fifth place", PeersOf(1000, 4, 1), "place 4 outside 0..3"},
        {"a relayed moment at the end of time", PeersOf(MaxNetStamp - 1, 0, 2), "beyond the match's clock"},
        {"a random sequence of the generator", StartWithRandom(3, 0), ""},
        {"taps not 3 apart", StartWithRandom(4, 0), "random sequence"},
        {"a tap beyond the words", StartWithRandom(33, 30), "random sequence"},
        {"winner -1", NetEnd{-1, 5}, ""},
        {"winner 3", NetEnd{3, 5}, ""},
        {"winner -2", NetEnd{-2, 5}, "winner -2 outside -1..3"},
        {"winner 4", NetEnd{4, 5}, "winner 4 outside -1..3"},
        {"bye 0", NetBye{static_cast<NetByeReason>(0)}, "reason 0 outside 1..4"},
        {"bye 4", NetBye{NetByeReason::Diverged}, ""},
        {"bye 5", NetBye{static_cast<NetByeReason>(5)}, "reason 5 outside 1..4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Writing does not refuse bad values, so each broken message still reaches the reader,
        // with the sender its kind belongs to.
        const NetRead read = ReadGuarded(WriteNetMessage(c.Message), SenderOf(c.Message));
        // An empty Refusal marks a case that must be accepted.
        if (c.Refusal[0] == '\0') {
            EXPECT_TRUE(read.Message) << read.Problem;
            EXPECT_EQ(CheckNetMessage(c.Message), "");
            continue;
        }
        EXPECT_FALSE(read.Message);
        EXPECT_NE(read.Problem.find(c.Refusal), std::string::npos) << read.Problem;
        // CheckNetMessage must agree with the reader in both directions: empty for accepted cases,
        // nonempty for refused ones.
        EXPECT_NE(CheckNetMessage(c.Message), "");
    }
}

// Fields that no value of the structures can break, written by hand.
TEST(NetMessages, HandMadeBreakagesAreRefused)
{
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        NetSender Sender;
        const char* Refusal;
    };
    // Each byte list starts with its kind as a character and expects a specific phrase in the
    // reason.
    const Case cases[] = {
        {"a lobby state of 2", {'L', 0x01, 0x02}, NetSender::Host, "match state 2 outside 0..1"},
        {"a length beyond 64 bits", {'F', 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
         NetSender::Host, "beyond 64 bits"},
        {"a body longer than the packet", {'F', 0, 0, 0, 0, 0x05, 1, 2}, NetSender::Host, "frame body of length 5, more than 2"},
        {"a string longer than the packet", {'W', 1, 0x08, 'g', 'c', 'c'}, NetSender::Host, "ends inside a field"},
        {"a huge start state length", {'S', 1, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x0f}, NetSender::Host,
         "start state of length"},
    };
    for (const Case& c : cases) {
        const NetRead read = ReadGuarded(c.Bytes, c.Sender);
        EXPECT_FALSE(read.Message) << c.Name;
        EXPECT_NE(read.Problem.find(c.Refusal), std::string::npos) << c.Name << ": " << read.Problem;
        // The case's index within the array names its seed, from broken-0 to broken-4.
        KeepAsNetFuzzSeed(std::string("broken-") + std::to_string(&c - cases), c.Sender, c.Bytes);
    }
}

// Another protocol version's Hello is read as far as its version, whatever
// follows, so that the host can refuse it with the reason.
TEST(NetMessages, AnotherVersionsHelloReadsAsFarAsItsVersion)
{
    std::vector<std::uint8_t> bytes = {'H', 0x03, 0x00, 0xff, 0xfe, 0x00, 0x13};
    NetRead read = ReadGuarded(bytes, NetSender::Guest);
    ASSERT_TRUE(read.Message) << read.Problem;
    // Only the version is read; both strings come back empty whatever bytes follow.
    EXPECT_EQ(std::get<NetHello>(*read.Message), (NetHello{3, "", ""}));
    KeepAsNetFuzzSeed("hello-version-3", NetSender::Guest, bytes);

    // Padded to one byte past the Hello bound, the packet is refused by its size even for another
    // version.
    bytes.resize(MaxNetMessageBytes(NetHelloKind) + 1, 0x41);
    read = ReadGuarded(bytes, NetSender::Guest);
    EXPECT_FALSE(read.Message);
    EXPECT_NE(read.Problem.find("more than 1024"), std::string::npos) << read.Problem;
    // Its own version's Hello has no such room.
    read = ReadGuarded({'H', 0x02, 0x00, 0x00, 0x00, 0x00}, NetSender::Guest);
    EXPECT_FALSE(read.Message);
}

}  // namespace
