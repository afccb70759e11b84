#include "net/NetMessages.h"

#include "replay/ReplayBytes.h"

#include <cmath>
#include <cstdio>

namespace {

// The bytes of a varint holding `value`.
constexpr std::size_t VarintBytes(std::uint64_t value)
{
    std::size_t bytes = 1;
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
constexpr std::size_t MaxWelcomeBytes = KindBytes + 1 + StringBytes(MaxReplayBuildLength);
constexpr std::size_t MaxRefusedBytes =
    KindBytes + 1 + 2 + StringBytes(MaxReplayVersionLength) + StringBytes(MaxReplayBuildLength);
constexpr std::size_t LobbyBytes = KindBytes + 2;
constexpr std::size_t MaxStartBytes = KindBytes + StringBytes(MaxReplayMapLength) + 4 + 4 + StringBytes(MaxNetStartState);
constexpr std::size_t MaxFrameBytes = KindBytes + 4 + StringBytes(MaxNetFrameBody);
constexpr std::size_t InputBytes = KindBytes + 4 + 1 + 1 + 4 + 4 + 1;
constexpr std::size_t EndBytes = KindBytes + 1 + 8;
constexpr std::size_t ByeBytes = KindBytes + 1;

bool Printable(const std::string& text)
{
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
    std::snprintf(text, sizeof text, "0x%02x", value & 0xffu);
    return text;
}

std::string Check(const NetHello& hello) { return CheckIdentity(hello.GameVersion, hello.Build); }

std::string Check(const NetWelcome& welcome)
{
    if (welcome.Seat < 1 || welcome.Seat > NetMaxGuests)
        return "seat " + std::to_string(welcome.Seat) + " outside 1..3";
    return CheckIdentity({}, welcome.Build);
}

std::string Check(const NetRefused& refused)
{
    const auto reason = static_cast<std::uint8_t>(refused.Reason);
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
    if (size < 1 || size > max)
        return std::string(what) + " of " + std::to_string(size) + " bytes, not 1.." + std::to_string(max);
    return {};
}

std::string Check(const NetStart& start)
{
    if (!ValidReplayMapName(start.Map))
        return "a map name that is not 1 to 32 letters a to z";
    if (!std::isfinite(start.StartX) || !std::isfinite(start.StartZ))
        return "a start point that is not finite";
    return CheckBody(start.State.size(), MaxNetStartState, "a start state");
}

std::string Check(const NetFrame& frame) { return CheckBody(frame.Body.size(), MaxNetFrameBody, "a frame body"); }

std::string Check(const NetInput& input)
{
    if (input.Input.Keys & ~ReplayAllKeys)
        return "keys " + Hex(input.Input.Keys) + " beyond " + Hex(ReplayAllKeys);
    if (input.Input.Buttons & ~ReplayAllButtons)
        return "buttons " + Hex(input.Input.Buttons) + " beyond " + Hex(ReplayAllButtons);
    for (const std::int32_t coordinate : {input.Input.MouseX, input.Input.MouseY})
        if (coordinate < -MaxNetPointer || coordinate > MaxNetPointer)
            return "a pointer coordinate " + std::to_string(coordinate) + " outside -100000..100000";
    if (input.PausePresses > MaxNetPausePresses)
        return std::to_string(input.PausePresses) + " pause presses, more than " + std::to_string(MaxNetPausePresses);
    return {};
}

std::string Check(const NetEnd& end)
{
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
}

void Write(ByteWriter& out, const NetFrame& frame)
{
    out.U32(frame.Number);
    WriteBody(out, frame.Body);
}

void Write(ByteWriter& out, const NetInput& input)
{
    out.U32(input.AppliedFrame);
    out.U8(input.Input.Keys);
    out.U8(input.Input.Buttons);
    out.U32(static_cast<std::uint32_t>(input.Input.MouseX));
    out.U32(static_cast<std::uint32_t>(input.Input.MouseY));
    out.U8(input.PausePresses);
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
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

NetMessage ReadStart(ByteReader& in)
{
    NetStart start;
    start.Map = in.String(MaxReplayMapLength, "a map name of length");
    start.StartX = in.F32();
    start.StartZ = in.F32();
    start.State = ReadBody(in, MaxNetStartState, "a start state of length");
    return start;
}

NetMessage ReadFrame(ByteReader& in)
{
    NetFrame frame;
    frame.Number = in.U32();
    frame.Body = ReadBody(in, MaxNetFrameBody, "a frame body of length");
    return frame;
}

NetMessage ReadInput(ByteReader& in)
{
    NetInput input;
    input.AppliedFrame = in.U32();
    input.Input.Keys = in.U8();
    input.Input.Buttons = in.U8();
    input.Input.MouseX = static_cast<std::int32_t>(in.U32());
    input.Input.MouseY = static_cast<std::int32_t>(in.U32());
    input.PausePresses = in.U8();
    return input;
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
    default: return ReadBye(in);  // the kinds were checked before
    }
}

NetRead Refuse(std::string problem) { return {std::nullopt, std::move(problem)}; }

// "a Frame", "an Input".
std::string Named(std::uint8_t kind)
{
    const std::string name = NetKindName(kind);
    return (name[0] == 'I' || name[0] == 'E' ? "an " : "a ") + name;
}

}  // namespace

NetKind KindOf(const NetMessage& message)
{
    static constexpr NetKind kinds[] = {NetHelloKind, NetWelcomeKind, NetRefusedKind, NetLobbyKind, NetStartKind,
                                        NetFrameKind, NetInputKind,   NetEndKind,     NetByeKind};
    static_assert(std::size(kinds) == std::variant_size_v<NetMessage>);
    return kinds[message.index()];
}

bool MaySend(NetSender sender, NetKind kind)
{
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
    case NetInputKind: return InputBytes;
    case NetEndKind: return EndBytes;
    case NetByeKind: return ByeBytes;
    default: return 0;
    }
}

std::size_t MaxNetPacketBytes() { return MaxStartBytes; }

std::string CheckNetMessage(const NetMessage& message)
{
    return std::visit([](const auto& value) { return Check(value); }, message);
}

std::vector<std::uint8_t> WriteNetMessage(const NetMessage& message)
{
    ByteWriter out;
    out.U8(KindOf(message));
    std::visit([&out](const auto& value) { Write(out, value); }, message);
    return std::move(out.Bytes);
}

NetRead ReadNetMessage(const std::uint8_t* data, std::size_t size, NetSender sender)
{
    if (size == 0)
        return Refuse("an empty packet");
    const std::uint8_t kind = data[0];
    const std::size_t max = MaxNetMessageBytes(kind);
    if (max == 0)
        return Refuse("a packet of unknown kind " + Hex(kind));
    const std::string name = Named(kind);
    if (!MaySend(sender, static_cast<NetKind>(kind)))
        return Refuse(name + (sender == NetSender::Host ? ", which a host does not send" : ", which a guest does not send"));
    if (size > max)
        return Refuse(name + " of " + std::to_string(size) + " bytes, more than " + std::to_string(max));
    ByteReader in(data + KindBytes, size - KindBytes);
    NetMessage message = ReadFields(kind, in);
    if (in.Ok() && in.Left() > 0)
        in.Fail(std::to_string(in.Left()) + " bytes left over");
    if (!in.Ok())
        return Refuse(name + " that " + (in.Why() == "ends inside a field" ? in.Why() : "has " + in.Why()));
    std::string problem = CheckNetMessage(message);
    if (!problem.empty())
        return Refuse(name + " with " + problem);
    return {std::move(message), {}};
}
