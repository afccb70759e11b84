// The messages between a host and its guests, as values and as bytes: what
// each side may send, the bounds of every field, the one writer and the one
// reader of the wire format. Owned by the net library; the layout is
// documented field by field in docs/network-protocol.md.
//
// Every packet from the network is untrusted: the reader refuses, with a
// one-line reason and before it allocates anything, a packet larger than its
// kind allows, an unknown kind or one the sender may not send, a field
// outside its bounds, a packet that ends inside a field or has bytes left
// over. Whatever it accepts passes CheckNetMessage.
#pragma once

#include "platform/GameRandom.h"
#include "replay/ReplayRecording.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The version of this wire format. Hello and Refused keep their layout in
// every version, so that two versions can always tell each other apart.
// Version 2: inputs stamped with the match's clock and repeated until taken
// (Input), the others' inputs relayed (Peers), the random sequence's state in
// the Start.
constexpr std::uint16_t NetProtocolVersion = 2;

// The game's port (the host's ENet socket) and the port of the announcements
// of hosted games on the local network (net/LanGames.h).
constexpr std::uint16_t NetDefaultPort = 30610;
constexpr std::uint16_t NetDiscoveryPort = 30611;

// Guests take the bots' places, seats 1..3; the host is seat 0.
constexpr int NetHostSeat = 0;
constexpr int NetMaxGuests = 3;

// Bounds of the fields.
constexpr std::size_t MaxNetStartState = 1u << 20;  // the recording's start-state payload
constexpr std::size_t MaxNetFrameBody = 16u << 10;  // one frame as the recording holds it
constexpr std::int32_t MaxNetPointer = 100000;      // |MouseX|, |MouseY|
constexpr std::uint8_t MaxNetPausePresses = 15;     // P or Space at one moment
constexpr std::size_t MaxNetInputEntries = 16;      // moments in one Input
constexpr std::size_t MaxNetPeerEntries = 12;       // moments in one Peers
// The match's clock, in microseconds: stamps stay below this (about 34
// years), so that every difference of two fits a signed 64-bit number.
constexpr std::uint64_t MaxNetStamp = 1ull << 60;

enum NetKind : std::uint8_t {
    NetHelloKind = 'H',    // guest to host
    NetWelcomeKind = 'W',  // host to guest
    NetRefusedKind = 'R',  // host to guest
    NetLobbyKind = 'L',    // host to guests
    NetStartKind = 'S',    // host to guests
    NetFrameKind = 'F',    // host to guests
    NetInputKind = 'I',    // guest to host
    NetEndKind = 'E',      // host to guests
    NetByeKind = 'B',      // either way
    NetPeersKind = 'P',    // host to guests
};

// Why a host refuses a guest's Hello.
enum class NetRefusal : std::uint8_t {
    AnotherVersion = 1,  // another protocol or game version
    AnotherBuild = 2,    // the same version built otherwise: its matches would differ
    Full = 3,            // every seat is taken
    InMatch = 4,         // for a host that takes no guests during a match (this one seats them for the next)
    Malformed = 5,       // the Hello broke the format
};
constexpr std::uint8_t NetRefusalCodes = 5;

// Why a side leaves.
enum class NetByeReason : std::uint8_t {
    Closed = 1,    // the host ends the game
    Left = 2,      // the guest leaves
    TimedOut = 3,  // the other side stopped answering
    Diverged = 4,  // the guest's match differs from the host's
};
constexpr std::uint8_t NetByeReasons = 4;

// A guest's first message. A Hello of another protocol version is read as far
// as its version (GameVersion and Build stay empty), so that the host can
// refuse it with the reason.
struct NetHello {
    std::uint16_t Protocol = NetProtocolVersion;
    std::string GameVersion;  // up to 32 printable ASCII characters
    std::string Build;        // up to 256 printable ASCII characters (ThisBuild())
    bool operator==(const NetHello&) const = default;
};

struct NetWelcome {
    std::uint8_t Seat = 1;  // the guest's place, 1..3
    std::string Build;      // the host's
    bool operator==(const NetWelcome&) const = default;
};

// The host's version and build, so that the guest can say what differs.
struct NetRefused {
    NetRefusal Reason = NetRefusal::Malformed;
    std::uint16_t Protocol = NetProtocolVersion;
    std::string GameVersion;
    std::string Build;
    bool operator==(const NetRefused&) const = default;
};

// Who is there, sent by the host whenever it changes.
struct NetLobby {
    std::uint8_t Taken = 0;  // bit s-1 set: seat s (1..3) has a guest
    bool InMatch = false;    // false: the host is choosing a map
    bool operator==(const NetLobby&) const = default;
};
constexpr std::uint8_t NetAllSeats = 0x07;

struct NetStart {
    std::string Map;  // as ValidReplayMapName takes it
    float StartX = 0.0f;  // finite
    float StartZ = 0.0f;
    std::vector<std::uint8_t> State;  // the recording's start-state payload, 1..MaxNetStartState bytes
    RandomState Random;               // the random sequence at the match's start (ValidRandomState)
    bool operator==(const NetStart&) const = default;
};

struct NetFrame {
    std::uint32_t Number = 0;        // 0 for a match's first frame
    std::vector<std::uint8_t> Body;  // one frame's record, 1..MaxNetFrameBody bytes
    bool operator==(const NetFrame&) const = default;
};

// What a person did from one moment of the match on: the input in effect
// from Stamp (the match's clock, microseconds from its first frame), and at
// that moment presses of P or Space and whether the window lost the
// keyboard.
struct NetMoment {
    std::uint64_t Stamp = 0;        // below MaxNetStamp
    ReplayInput Input;              // Keys within ReplayAllKeys, Buttons within ReplayAllButtons, pointer within MaxNetPointer
    std::uint8_t PausePresses = 0;  // 0..MaxNetPausePresses
    bool Away = false;
    bool operator==(const NetMoment&) const = default;
};

// A guest's input, sent every frame without waiting for delivery: every
// moment the host has not yet said it has (the oldest first, at most
// MaxNetInputEntries), so that a lost Input costs nothing.
struct NetInput {
    std::uint64_t Through = 0;        // the guest's clock: its input is told up to here, below MaxNetStamp
    std::vector<NetMoment> Moments;   // stamps rising, none past Through
    bool operator==(const NetInput&) const = default;
};

// A moment of another place's person, relayed.
struct NetPlaceMoment {
    std::uint8_t Place = 0;  // 0..3
    NetMoment Moment;
    bool operator==(const NetPlaceMoment&) const = default;
};

// The host to a guest, every frame without waiting for delivery: its clock,
// what it has of the guest's input, and the other places' latest moments
// (the newest few a place), so that the guest predicts them.
struct NetPeers {
    std::uint64_t Clock = 0;     // the start of the host's newest frame, below MaxNetStamp
    std::uint64_t Received = 0;  // the newest stamp the host has of this guest's moments, below MaxNetStamp
    std::vector<NetPlaceMoment> Moments;  // at most MaxNetPeerEntries
    bool operator==(const NetPeers&) const = default;
};

struct NetEnd {
    std::int8_t Winner = -1;  // -1 cut short, 0 the host's player, 1..3 that seat
    std::uint64_t WorldDigest = 0;
    bool operator==(const NetEnd&) const = default;
};

struct NetBye {
    NetByeReason Reason = NetByeReason::Left;
    bool operator==(const NetBye&) const = default;
};

using NetMessage =
    std::variant<NetHello, NetWelcome, NetRefused, NetLobby, NetStart, NetFrame, NetInput, NetEnd, NetBye, NetPeers>;

// Who sent a packet: each side may send only its own kinds (Bye both).
enum class NetSender : std::uint8_t { Host, Guest };

// The kind byte of a message, and whether `sender` may send that kind.
NetKind KindOf(const NetMessage& message);
bool MaySend(NetSender sender, NetKind kind);
// A kind's name for the lines ("Frame"); "unknown" for other bytes.
const char* NetKindName(std::uint8_t kind);

// The largest packet of each kind (0 for an unknown kind), and of all.
std::size_t MaxNetMessageBytes(std::uint8_t kind);
std::size_t MaxNetPacketBytes();

// Empty when every field is within its bounds, else the reason.
std::string CheckNetMessage(const NetMessage& message);

// The packet of a message that passed CheckNetMessage.
std::vector<std::uint8_t> WriteNetMessage(const NetMessage& message);

// The message a packet holds, or (no message) the one-line reason it is
// refused.
struct NetRead {
    std::optional<NetMessage> Message;
    std::string Problem;
};
NetRead ReadNetMessage(const std::uint8_t* data, std::size_t size, NetSender sender);
