/*
 * Encodes and decodes the network messages: each packet is one kind byte followed by that kind's
 * fields, written through ByteWriter and read through ByteReader. ReadNetMessage checks, in order,
 * that the packet is non-empty, of a known kind, from a side allowed to send it, and within that
 * kind's byte limit. It then reads the fields, refuses leftover bytes and runs the same Check a
 * sender can apply before WriteNetMessage. Moments are stored relative to their message's clock,
 * so small differences take few varint bytes.
 */
#include "net/NetMessages.h"

#include "replay/ReplayBytes.h"

#include <cmath>
#include <cstdio>

namespace {

// The bytes of a varint holding `value`.
constexpr std::size_t VarintBytes(std::uint64_t value)
{
    std::size_t bytes = 1;
    // Seven bits per byte: 127 takes 1 byte, 128 takes 2 and 16384 takes 3.
    while (value >= 0x80) {
        value >>= 7;
        ++bytes;
    }
    return bytes;
}

// A string of up to `length` bytes, and a byte body of up to `size` bytes.
constexpr std::size_t StringBytes(std::size_t length) { return VarintBytes(length) + length; }

constexpr std::size_t KindBytes = 1;
// A Hello of any version: room for a later version's longer Hello, which
// must still reach the version check.
constexpr std::size_t MaxHelloBytes = 1024;
// A Welcome is the kind, a seat byte and the build string.
constexpr std::size_t MaxWelcomeBytes = KindBytes + 1 + StringBytes(MaxReplayBuildLength);
// A Refused is the kind, a reason byte, a 16-bit protocol, then the version and build strings.
constexpr std::size_t MaxRefusedBytes =
    KindBytes + 1 + 2 + StringBytes(MaxReplayVersionLength) + StringBytes(MaxReplayBuildLength);
constexpr std::size_t LobbyBytes = KindBytes + 2;
// The random state counts as 31 four-byte words plus the front and rear bytes, the layout that
// Write(NetStart) puts out.
constexpr std::size_t RandomStateBytes = 31 * 4 + 1 + 1;
constexpr std::size_t MaxStartBytes =
    KindBytes + StringBytes(MaxReplayMapLength) + 4 + 4 + StringBytes(MaxNetStartState) + RandomStateBytes;
constexpr std::size_t MaxFrameBytes = KindBytes + 4 + StringBytes(MaxNetFrameBody);
// A moment: its stamp against the message's clock (a zigzag varint of less
// than 2^61, nine bytes at most), keys, buttons, the pointer (zigzag varints
// of at most 200000, three bytes), the presses with the absence.
constexpr std::size_t MaxMomentBytes = 9 + 1 + 1 + 3 + 3 + 1;
// An Input is the kind, the 8-byte Through clock, a count byte and up to MaxNetInputEntries
// moments at their largest.
constexpr std::size_t MaxInputBytes = KindBytes + 8 + 1 + MaxNetInputEntries * MaxMomentBytes;
// A Peers adds a second 8-byte stamp and puts one place byte in front of each moment.
constexpr std::size_t MaxPeersBytes = KindBytes + 8 + 8 + 1 + MaxNetPeerEntries * (1 + MaxMomentBytes);
// Away shares the last byte of a moment with the pause presses, as its top bit.
constexpr std::uint8_t AwayFlag = 0x80;
// An End is the kind, the winner byte and the 64-bit world digest.
constexpr std::size_t EndBytes = KindBytes + 1 + 8;
constexpr std::size_t ByeBytes = KindBytes + 1;

bool Printable(const std::string& text)
{
    // Bytes above 0x7e fail either way: they are negative when char is signed and above the bound
    // when it is not.
    for (const char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

std::string CheckIdentity(const std::string& version, const std::string& build)
{
    if (version.size() > MaxReplayVersionLength || !Printable(version))
        return "a game version that is not up to 32 printable characters";
    if (build.size() > MaxReplayBuildLength || !Printable(build))
        return "a build that is not up to 256 printable characters";
    return {};
}

std::string Hex(unsigned value)
{
    char text[8];
    // Only the low byte is printed, so the text ("0x", two digits and the terminator) always fits
    // the buffer.
    std::snprintf(text, sizeof text, "0x%02x", value & 0xffu);
    return text;
}

std::string Check(const NetHello& hello) { return CheckIdentity(hello.GameVersion, hello.Build); }

std::string Check(const NetWelcome& welcome)
{
    if (welcome.Seat < 1 || welcome.Seat > NetMaxGuests)
        return "seat " + std::to_string(welcome.Seat) + " outside 1..3";
    // An empty version always passes, so for a Welcome only the build is checked.
    return CheckIdentity({}, welcome.Build);
}

std::string Check(const NetRefused& refused)
{
    const auto reason = static_cast<std::uint8_t>(refused.Reason);
    // Codes start at 1, so a zero byte from the wire is refused along with anything above the last
    // code.
    if (reason < 1 || reason > NetRefusalCodes)
        return "reason " + std::to_string(reason) + " outside 1.." + std::to_string(NetRefusalCodes);
    return CheckIdentity(refused.GameVersion, refused.Build);
}

std::string Check(const NetLobby& lobby)
{
    if (lobby.Taken & ~NetAllSeats)
        return "taken seats " + Hex(lobby.Taken) + " beyond seats 1..3";
    return {};
}

std::string CheckBody(std::size_t size, std::size_t max, const char* what)
{
    // A body must hold at least one byte; an empty body is refused just as an oversized one is.
    if (size < 1 || size > max)
        return std::string(what) + " of " + std::to_string(size) + " bytes, not 1.." + std::to_string(max);
    return {};
}

std::string Check(const NetStart& start)
{
    if (!ValidReplayMapName(start.Map))
        return "a map name that is not 1 to 32 letters a to z";
    // NaN and infinities are refused, so an accepted start point is always an ordinary number.
    if (!std::isfinite(start.StartX) || !std::isfinite(start.StartZ))
        return "a start point that is not finite";
    if (!ValidRandomState(start.Random))
        return "a random sequence that no generator leaves";
    return CheckBody(start.State.size(), MaxNetStartState, "a start state");
}

std::string Check(const NetFrame& frame) { return CheckBody(frame.Body.size(), MaxNetFrameBody, "a frame body"); }

std::string CheckStamp(std::uint64_t stamp, const char* what)
{
    // MaxNetStamp itself is already out of range: valid stamps run from 0 to MaxNetStamp - 1.
    if (stamp >= MaxNetStamp)
        return std::string(what) + " beyond the match's clock";
    return {};
}

std::string Check(const NetMoment& moment)
{
    if (moment.Input.Keys & ~ReplayAllKeys)
        return "keys " + Hex(moment.Input.Keys) + " beyond " + Hex(ReplayAllKeys);
    if (moment.Input.Buttons & ~ReplayAllButtons)
        return "buttons " + Hex(moment.Input.Buttons) + " beyond " + Hex(ReplayAllButtons);
    for (const std::int32_t coordinate : {moment.Input.MouseX, moment.Input.MouseY})
        if (coordinate < -MaxNetPointer || coordinate > MaxNetPointer)
            return "a pointer coordinate " + std::to_string(coordinate) + " outside -100000..100000";
    if (moment.PausePresses > MaxNetPausePresses)
        return std::to_string(moment.PausePresses) + " pause presses, more than " + std::to_string(MaxNetPausePresses);
    return CheckStamp(moment.Stamp, "a stamp");
}

std::string Check(const NetInput& input)
{
    if (input.Moments.size() > MaxNetInputEntries)
        return std::to_string(input.Moments.size()) + " moments, more than " + std::to_string(MaxNetInputEntries);
    // The clock is checked first, and the loop stops at the first problem, so the reported problem
    // is the earliest one.
    std::string problem = CheckStamp(input.Through, "a clock");
    for (std::size_t i = 0; i < input.Moments.size() && problem.empty(); ++i) {
        const NetMoment& moment = input.Moments[i];
        problem = Check(moment);
        // Moments must rise strictly and none may pass Through. Stamps 3, 5, 5 fail at the third
        // moment, and so does a stamp of 7 when Through is 6.
        if (problem.empty() && (moment.Stamp > input.Through || (i > 0 && moment.Stamp <= input.Moments[i - 1].Stamp)))
            problem = "moments out of order";
    }
    return problem;
}

std::string Check(const NetPeers& peers)
{
    if (peers.Moments.size() > MaxNetPeerEntries)
        return std::to_string(peers.Moments.size()) + " moments, more than " + std::to_string(MaxNetPeerEntries);
    std::string problem = CheckStamp(peers.Clock, "a clock");
    if (problem.empty())
        problem = CheckStamp(peers.Received, "a stamp received");
    for (const NetPlaceMoment& moment : peers.Moments) {
        if (!problem.empty())
            break;
        // The place is checked before its moment, and a bad place returns at once; other problems
        // end the loop through the break above.
        if (moment.Place >= ReplaySeats)
            return "place " + std::to_string(moment.Place) + " outside 0..3";
        problem = Check(moment.Moment);
    }
    return problem;
}

std::string Check(const NetEnd& end)
{
    // -1 is allowed besides the combatants. It goes on the wire as its byte, and ReadEnd casts it
    // back through int8_t, so -1 travels as 0xff and returns as -1.
    if (end.Winner < -1 || end.Winner > ReplayLastCombatant)
        return "winner " + std::to_string(end.Winner) + " outside -1..3";
    return {};
}

std::string Check(const NetBye& bye)
{
    const auto reason = static_cast<std::uint8_t>(bye.Reason);
    if (reason < 1 || reason > NetByeReasons)
        return "reason " + std::to_string(reason) + " outside 1.." + std::to_string(NetByeReasons);
    return {};
}

void Write(ByteWriter& out, const NetHello& hello)
{
    // The protocol goes first so that ReadHello can read it alone from a Hello of any version.
    out.U16(hello.Protocol);
    out.String(hello.GameVersion);
    out.String(hello.Build);
}

void Write(ByteWriter& out, const NetWelcome& welcome)
{
    out.U8(welcome.Seat);
    out.String(welcome.Build);
}

void Write(ByteWriter& out, const NetRefused& refused)
{
    out.U8(static_cast<std::uint8_t>(refused.Reason));
    out.U16(refused.Protocol);
    out.String(refused.GameVersion);
    out.String(refused.Build);
}

void Write(ByteWriter& out, const NetLobby& lobby)
{
    out.U8(lobby.Taken);
    out.U8(lobby.InMatch ? 1 : 0);
}

void WriteBody(ByteWriter& out, const std::vector<std::uint8_t>& body)
{
    out.Varint(body.size());
    out.Raw(body.data(), body.size());
}

void Write(ByteWriter& out, const NetStart& start)
{
    out.String(start.Map);
    out.F32(start.StartX);
    out.F32(start.StartZ);
    WriteBody(out, start.State);
    // The signed words are written as their 32-bit unsigned bit patterns and cast back in
    // ReadStart.
    for (const std::int32_t word : start.Random.Words)
        out.U32(static_cast<std::uint32_t>(word));
    out.U8(start.Random.Front);
    out.U8(start.Random.Rear);
}

void Write(ByteWriter& out, const NetFrame& frame)
{
    out.U32(frame.Number);
    WriteBody(out, frame.Body);
}

// A moment, its stamp told against `clock`.
void WriteMoment(ByteWriter& out, const NetMoment& moment, std::uint64_t clock)
{
    // The stamp is sent as how far it lies before the clock: with Through 1000 and stamp 990 this
    // is zigzag(10), one byte, instead of the full stamp.
    out.Zigzag(static_cast<std::int64_t>(clock) - static_cast<std::int64_t>(moment.Stamp));
    out.U8(moment.Input.Keys);
    out.U8(moment.Input.Buttons);
    out.Zigzag(moment.Input.MouseX);
    out.Zigzag(moment.Input.MouseY);
    out.U8(static_cast<std::uint8_t>(moment.PausePresses | (moment.Away ? AwayFlag : 0)));
}

void Write(ByteWriter& out, const NetInput& input)
{
    out.U64(input.Through);
    // The count goes as a single byte; Check limits it to MaxNetInputEntries.
    out.U8(static_cast<std::uint8_t>(input.Moments.size()));
    for (const NetMoment& moment : input.Moments)
        WriteMoment(out, moment, input.Through);
}

void Write(ByteWriter& out, const NetPeers& peers)
{
    out.U64(peers.Clock);
    out.U64(peers.Received);
    out.U8(static_cast<std::uint8_t>(peers.Moments.size()));
    for (const NetPlaceMoment& moment : peers.Moments) {
        out.U8(moment.Place);
        WriteMoment(out, moment.Moment, peers.Clock);
    }
}

void Write(ByteWriter& out, const NetEnd& end)
{
    out.U8(static_cast<std::uint8_t>(end.Winner));
    out.U64(end.WorldDigest);
}

void Write(ByteWriter& out, const NetBye& bye) { out.U8(static_cast<std::uint8_t>(bye.Reason)); }

// Readers of each kind's fields after the kind byte. They read the layout
// only; the bounds are CheckNetMessage's, applied after.
NetMessage ReadHello(ByteReader& in)
{
    NetHello hello;
    hello.Protocol = in.U16();
    // A Hello of another protocol is read only as far as its version. The rest is consumed so that
    // no leftover bytes refuse it, and its empty version and build then pass Check, leaving the
    // protocol for the receiver to judge.
    if (hello.Protocol != NetProtocolVersion) {
        // Another version's fields are its own: only its version is read.
        in.Take(in.Left());
        return hello;
    }
    hello.GameVersion = in.String(MaxReplayVersionLength, "a game version of length");
    hello.Build = in.String(MaxReplayBuildLength, "a build of length");
    return hello;
}

NetMessage ReadWelcome(ByteReader& in)
{
    NetWelcome welcome;
    welcome.Seat = in.U8();
    welcome.Build = in.String(MaxReplayBuildLength, "a build of length");
    return welcome;
}

NetMessage ReadRefused(ByteReader& in)
{
    NetRefused refused;
    refused.Reason = static_cast<NetRefusal>(in.U8());
    refused.Protocol = in.U16();
    refused.GameVersion = in.String(MaxReplayVersionLength, "a game version of length");
    refused.Build = in.String(MaxReplayBuildLength, "a build of length");
    return refused;
}

NetMessage ReadLobby(ByteReader& in)
{
    NetLobby lobby;
    lobby.Taken = in.U8();
    const std::uint8_t state = in.U8();
    // The state is checked only after a clean read, so a truncated packet reports its first
    // failure; only 0 and 1 are accepted.
    if (in.Ok() && state > 1)
        in.Fail("a match state " + std::to_string(state) + " outside 0..1");
    lobby.InMatch = state == 1;
    return lobby;
}

// A body's length (within `max` and the bytes left) and its bytes.
std::vector<std::uint8_t> ReadBody(ByteReader& in, std::size_t max, const char* what)
{
    const std::size_t size = in.Count(max, what, 1);
    const std::uint8_t* bytes = in.Take(size);
    // When Take gives no bytes the body stays empty, and the reader's failure is reported by the
    // caller.
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

NetMessage ReadStart(ByteReader& in)
{
    NetStart start;
    start.Map = in.String(MaxReplayMapLength, "a map name of length");
    start.StartX = in.F32();
    start.StartZ = in.F32();
    start.State = ReadBody(in, MaxNetStartState, "a start state of length");
    for (std::int32_t& word : start.Random.Words)
        word = static_cast<std::int32_t>(in.U32());
    start.Random.Front = in.U8();
    start.Random.Rear = in.U8();
    return start;
}

NetMessage ReadFrame(ByteReader& in)
{
    NetFrame frame;
    frame.Number = in.U32();
    frame.Body = ReadBody(in, MaxNetFrameBody, "a frame body of length");
    return frame;
}

// A moment told against `clock`; a stamp or pointer outside what the
// fields can mean fails the read.
NetMoment ReadMoment(ByteReader& in, std::uint64_t clock)
{
    NetMoment moment;
    const std::int64_t before = in.Zigzag();
    // before is how far the stamp lies behind the clock. A clock at or past MaxNetStamp, a
    // negative stamp, or a stamp at or past MaxNetStamp fails the read. With clock 100, before 120
    // gives stamp -20 and fails, while before -5 gives 105, which the read accepts and
    // Check(NetInput) then refuses as later than Through.
    const std::int64_t stamp = static_cast<std::int64_t>(clock) - before;
    if (in.Ok() && (clock >= MaxNetStamp || before > static_cast<std::int64_t>(clock) ||
                    stamp >= static_cast<std::int64_t>(MaxNetStamp)))
        in.Fail("a stamp beyond the match's clock");
    // Once the reader has failed, the stamp and the coordinates fall back to 0 instead of a
    // half-computed value.
    moment.Stamp = in.Ok() ? static_cast<std::uint64_t>(stamp) : 0;
    moment.Input.Keys = in.U8();
    moment.Input.Buttons = in.U8();
    for (std::int32_t* coordinate : {&moment.Input.MouseX, &moment.Input.MouseY}) {
        const std::int64_t value = in.Zigzag();
        if (in.Ok() && (value < -MaxNetPointer || value > MaxNetPointer))
            in.Fail("a pointer coordinate " + std::to_string(value) + " outside -100000..100000");
        *coordinate = in.Ok() ? static_cast<std::int32_t>(value) : 0;
    }
    const std::uint8_t flags = in.U8();
    // The low seven bits are the presses and the top bit is Away; presses above MaxNetPausePresses
    // are left for Check to refuse.
    moment.PausePresses = static_cast<std::uint8_t>(flags & ~AwayFlag);
    moment.Away = (flags & AwayFlag) != 0;
    return moment;
}

NetMessage ReadInput(ByteReader& in)
{
    NetInput input;
    input.Through = in.U64();
    const std::uint8_t count = in.U8();
    // The count is checked before the loop, so an oversized count drives no reads, and the loop
    // also stops at the first failed moment.
    if (in.Ok() && count > MaxNetInputEntries)
        in.Fail(std::to_string(count) + " moments, more than " + std::to_string(MaxNetInputEntries));
    for (std::uint8_t i = 0; i < count && in.Ok(); ++i)
        input.Moments.push_back(ReadMoment(in, input.Through));
    return input;
}

NetMessage ReadPeers(ByteReader& in)
{
    NetPeers peers;
    peers.Clock = in.U64();
    peers.Received = in.U64();
    const std::uint8_t count = in.U8();
    if (in.Ok() && count > MaxNetPeerEntries)
        in.Fail(std::to_string(count) + " moments, more than " + std::to_string(MaxNetPeerEntries));
    for (std::uint8_t i = 0; i < count && in.Ok(); ++i) {
        NetPlaceMoment moment;
        // The place is read as any byte; Check bounds it by ReplaySeats later.
        moment.Place = in.U8();
        moment.Moment = ReadMoment(in, peers.Clock);
        peers.Moments.push_back(moment);
    }
    return peers;
}

NetMessage ReadEnd(ByteReader& in)
{
    NetEnd end;
    end.Winner = static_cast<std::int8_t>(in.U8());
    end.WorldDigest = in.U64();
    return end;
}

NetMessage ReadBye(ByteReader& in)
{
    NetBye bye;
    bye.Reason = static_cast<NetByeReason>(in.U8());
    return bye;
}

NetMessage ReadFields(std::uint8_t kind, ByteReader& in)
{
    switch (kind) {
    case NetHelloKind: return ReadHello(in);
    case NetWelcomeKind: return ReadWelcome(in);
    case NetRefusedKind: return ReadRefused(in);
    case NetLobbyKind: return ReadLobby(in);
    case NetStartKind: return ReadStart(in);
    case NetFrameKind: return ReadFrame(in);
    case NetInputKind: return ReadInput(in);
    case NetEndKind: return ReadEnd(in);
    case NetPeersKind: return ReadPeers(in);
    // Any kind reaching here has a nonzero MaxNetMessageBytes, and every such kind except Bye has
    // its own case above.
    default: return ReadBye(in);  // the kinds were checked before
    }
}

NetRead Refuse(std::string problem) { return {std::nullopt, std::move(problem)}; }

// "a Frame", "an Input".
std::string Named(std::uint8_t kind)
{
    const std::string name = NetKindName(kind);
    // Hello, Input and End take "an"; only known kinds reach here, so the name is never empty.
    return (name[0] == 'I' || name[0] == 'E' ? "an " : "a ") + name;
}

}  // namespace

NetKind KindOf(const NetMessage& message)
{
    // The order follows NetMessage's alternatives, so index() maps each held type to its kind
    // byte; the static_assert ties the counts of the two lists together.
    static constexpr NetKind kinds[] = {NetHelloKind, NetWelcomeKind, NetRefusedKind, NetLobbyKind, NetStartKind,
                                        NetFrameKind, NetInputKind,   NetEndKind,     NetByeKind,   NetPeersKind};
    static_assert(std::size(kinds) == std::variant_size_v<NetMessage>);
    return kinds[message.index()];
}

bool MaySend(NetSender sender, NetKind kind)
{
    // Hello and Input come only from guests, Bye from either side, and every other kind only from
    // the host.
    switch (kind) {
    case NetHelloKind:
    case NetInputKind: return sender == NetSender::Guest;
    case NetByeKind: return true;
    default: return sender == NetSender::Host;
    }
}

const char* NetKindName(std::uint8_t kind)
{
    switch (kind) {
    case NetHelloKind: return "Hello";
    case NetWelcomeKind: return "Welcome";
    case NetRefusedKind: return "Refused";
    case NetLobbyKind: return "Lobby";
    case NetStartKind: return "Start";
    case NetFrameKind: return "Frame";
    case NetInputKind: return "Input";
    case NetEndKind: return "End";
    case NetByeKind: return "Bye";
    case NetPeersKind: return "Peers";
    default: return "unknown";
    }
}

std::size_t MaxNetMessageBytes(std::uint8_t kind)
{
    switch (kind) {
    case NetHelloKind: return MaxHelloBytes;
    case NetWelcomeKind: return MaxWelcomeBytes;
    case NetRefusedKind: return MaxRefusedBytes;
    case NetLobbyKind: return LobbyBytes;
    case NetStartKind: return MaxStartBytes;
    case NetFrameKind: return MaxFrameBytes;
    case NetInputKind: return MaxInputBytes;
    case NetEndKind: return EndBytes;
    case NetByeKind: return ByeBytes;
    case NetPeersKind: return MaxPeersBytes;
    default: return 0;
    }
}

// Taken as the bound on any packet: a Start at its fullest.
std::size_t MaxNetPacketBytes() { return MaxStartBytes; }

std::string CheckNetMessage(const NetMessage& message)
{
    // Overload resolution picks the Check for the held alternative, and each Check returns an
    // empty string for an acceptable value.
    return std::visit([](const auto& value) { return Check(value); }, message);
}

std::vector<std::uint8_t> WriteNetMessage(const NetMessage& message)
{
    ByteWriter out;
    out.U8(KindOf(message));
    std::visit([&out](const auto& value) { Write(out, value); }, message);
    // The buffer is moved out of the writer, which is not used again.
    return std::move(out.Bytes);
}

NetRead ReadNetMessage(const std::uint8_t* data, std::size_t size, NetSender sender)
{
    // The cheap tests come first: kind, sender and size can refuse a packet before any field is
    // read.
    if (size == 0)
        return Refuse("an empty packet");
    const std::uint8_t kind = data[0];
    const std::size_t max = MaxNetMessageBytes(kind);
    if (max == 0)
        return Refuse("a packet of unknown kind " + Hex(kind));
    const std::string name = Named(kind);
    if (!MaySend(sender, static_cast<NetKind>(kind)))
        return Refuse(name + (sender == NetSender::Host ? ", which a host does not send" : ", which a guest does not send"));
    // The bound is the kind's largest legal encoding, so a Hello of up to 1024 bytes still reaches
    // ReadHello.
    if (size > max)
        return Refuse(name + " of " + std::to_string(size) + " bytes, more than " + std::to_string(max));
    ByteReader in(data + KindBytes, size - KindBytes);
    NetMessage message = ReadFields(kind, in);
    // A packet longer than its fields is refused: a Welcome whose build string ends two bytes
    // before the packet does fails with "2 bytes left over".
    if (in.Ok() && in.Left() > 0)
        in.Fail(std::to_string(in.Left()) + " bytes left over");
    // A truncated packet reads as "that ends inside a field", and any other reader failure as
    // "that has ...".
    if (!in.Ok())
        return Refuse(name + " that " + (in.Why() == "ends inside a field" ? in.Why() : "has " + in.Why()));
    // Range checks run only on a cleanly read message, using the same Check a sender would use.
    std::string problem = CheckNetMessage(message);
    if (!problem.empty())
        return Refuse(name + " with " + problem);
    return {std::move(message), {}};
}
