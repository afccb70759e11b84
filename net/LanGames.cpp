/*
 * Encodes and decodes the datagrams that advertise a hosted game on the local network, and runs
 * both ends. LanAnnouncer sends one at most once per LanAnnounceInterval: always to the loopback
 * address, and to broadcast as well unless the options say loopback only. LanListener reads up to
 * MaxLanDatagramsPerPoll datagrams each Poll. It keeps one entry per address and game port, and
 * drops entries not heard from for LanGameLifetime. A datagram is kept only when its size, leading
 * bytes, fields, leftover bytes and values all pass; only the first refused one is reported.
 */
#include "net/LanGames.h"

#include "net/NetAddress.h"
#include "replay/ReplayBytes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t LanMagic[4] = {'B', 'R', 'L', 'N'};
constexpr std::uint32_t Loopback = 0x7f000001;

// A datagram buffer larger than any announcement, so that a larger one is
// read and refused by its size.
constexpr std::size_t DatagramBuffer = 512;

bool Printable(const std::string& text)
{
    // Only characters from space through tilde pass.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::string CheckAnnouncement(const LanAnnouncement& announcement)
{
    // These checks run after parsing, on values the byte layout allows but the game refuses, such
    // as more free seats than NetMaxGuests.
    if (announcement.Port == 0)
        return "game port 0";
    if (announcement.FreeSeats > NetMaxGuests)
        return std::to_string(announcement.FreeSeats) + " free seats, more than 3";
    if (announcement.GameVersion.size() > MaxReplayVersionLength || !Printable(announcement.GameVersion))
        return "a game version that is not up to 32 printable characters";
    return {};
}

}  // namespace

std::vector<std::uint8_t> WriteLanAnnouncement(const LanAnnouncement& announcement)
{
    ByteWriter out;
    // The layout is the leading bytes, the protocol and port as 16-bit values, free seats as
    // 8-bit, then the version string; ReadLanAnnouncement reads fields in this order.
    out.Raw(LanMagic, sizeof LanMagic);
    out.U16(announcement.Protocol);
    out.U16(announcement.Port);
    out.U8(announcement.FreeSeats);
    out.String(announcement.GameVersion);
    return std::move(out.Bytes);
}

LanRead ReadLanAnnouncement(const std::uint8_t* data, std::size_t size)
{
    // Size is checked before any parsing, so an oversized datagram is refused unread.
    if (size > MaxLanAnnouncementBytes)
        return {std::nullopt, "an announcement of " + std::to_string(size) + " bytes, more than " +
                                  std::to_string(MaxLanAnnouncementBytes)};
    ByteReader in(data, size);
    const std::uint8_t* magic = in.Take(sizeof LanMagic);
    // A null from Take, or different leading bytes, refuses the datagram.
    if (!magic || std::memcmp(magic, LanMagic, sizeof LanMagic) != 0)
        return {std::nullopt, "a datagram that is no announcement"};
    LanAnnouncement announcement;
    // Fields are read without checking each one; in.Ok() is tested once after all of them.
    announcement.Protocol = in.U16();
    announcement.Port = in.U16();
    announcement.FreeSeats = in.U8();
    announcement.GameVersion = in.String(MaxReplayVersionLength, "a game version of length");
    // Trailing bytes make an otherwise whole announcement fail: 2 extra bytes give "2 bytes left
    // over".
    if (in.Ok() && in.Left() > 0)
        in.Fail(std::to_string(in.Left()) + " bytes left over");
    if (!in.Ok())
        return {std::nullopt, "an announcement that " + (in.Why() == "ends inside a field" ? in.Why() : "has " + in.Why())};
    std::string problem = CheckAnnouncement(announcement);
    if (!problem.empty())
        return {std::nullopt, "an announcement with " + problem};
    return {announcement, {}};
}

LanSocket::LanSocket()
{
    // Without the network library the socket stays null; users test Open() before using it.
    if (!Library.Ok())
        return;
    Socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    // A socket that cannot be made non-blocking is destroyed, so sends and receives here never
    // wait.
    if (Socket != ENET_SOCKET_NULL && enet_socket_set_option(Socket, ENET_SOCKOPT_NONBLOCK, 1) != 0) {
        enet_socket_destroy(Socket);
        Socket = ENET_SOCKET_NULL;
    }
}

LanSocket::~LanSocket()
{
    if (Socket != ENET_SOCKET_NULL)
        enet_socket_destroy(Socket);
}

LanAnnouncer::LanAnnouncer(std::uint16_t gamePort, const std::string& gameVersion, const LanOptions& options,
                           std::ostream& report)
    : Options(options)
{
    Announcement.Port = gamePort;
    Announcement.GameVersion = gameVersion;
    // Broadcast is enabled only when not loopback only. If it fails, that is reported here once,
    // and Tick still sends while the socket is open.
    if (!Socket.Open() || (!Options.LoopbackOnly && enet_socket_set_option(Socket.Get(), ENET_SOCKOPT_BROADCAST, 1) != 0))
        report << "brimolund: games on this network will not see this one: no socket for the announcements"
               << std::endl;
}

void LanAnnouncer::Tick(int freeSeats, LanClock::time_point now)
{
    // The first call sends at once because Last is empty; after that, at most one send per
    // LanAnnounceInterval.
    if (!Socket.Open() || (Last && now - *Last < LanAnnounceInterval))
        return;
    Last = now;
    // The count is clamped so it neither exceeds NetMaxGuests nor wraps when negative in the byte.
    Announcement.FreeSeats = static_cast<std::uint8_t>(std::clamp(freeSeats, 0, NetMaxGuests));
    const std::vector<std::uint8_t> bytes = WriteLanAnnouncement(Announcement);
    ENetBuffer buffer = {};
    buffer.data = const_cast<std::uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    ENetAddress to = {};
    to.port = Options.DiscoveryPort;
    // A machine without a network cannot broadcast: the loopback copy still
    // reaches its own join screens. Failures are not said each second.
    to.host = ENET_HOST_TO_NET_32(Loopback);
    enet_socket_send(Socket.Get(), &to, &buffer, 1);
    if (!Options.LoopbackOnly) {
        to.host = ENET_HOST_BROADCAST;
        enet_socket_send(Socket.Get(), &to, &buffer, 1);
    }
}

LanListener::LanListener(const LanOptions& options, std::ostream& report) : Report(report)
{
    ENetAddress address = {};
    // Loopback only binds to the loopback address, so only this machine's announcements arrive.
    address.host = options.LoopbackOnly ? ENET_HOST_TO_NET_32(Loopback) : ENET_HOST_ANY;
    address.port = options.DiscoveryPort;
    // REUSEADDR is set before the bind, where it can take effect.
    Bound = Socket.Open() && enet_socket_set_option(Socket.Get(), ENET_SOCKOPT_REUSEADDR, 1) == 0 &&
        enet_socket_bind(Socket.Get(), &address) == 0;
    if (!Bound)
        Report << "brimolund: games on this network cannot be found: the port " << options.DiscoveryPort
               << " cannot be opened" << std::endl;
}

std::uint16_t LanListener::Port() const
{
    ENetAddress address = {};
    // Port 0 means the socket is not bound or its address cannot be read.
    if (!Bound || enet_socket_get_address(Socket.Get(), &address) != 0)
        return 0;
    return address.port;
}

void LanListener::Poll(LanClock::time_point now)
{
    // At most MaxLanDatagramsPerPoll datagrams per call, so a flood cannot hold up the caller; the
    // rest wait for the next Poll.
    for (int read = 0; Bound && read < MaxLanDatagramsPerPoll; ++read) {
        std::uint8_t data[DatagramBuffer];
        ENetBuffer buffer = {};
        buffer.data = data;
        buffer.dataLength = sizeof data;
        ENetAddress from = {};
        const int size = enet_socket_receive(Socket.Get(), &from, &buffer, 1);
        if (size == 0)
            break;  // nothing more has arrived
        // -1: a datagram larger than the buffer (ENet refuses it cut), or an
        // error the socket reports once.
        const LanRead announcement = size < 0 ? LanRead{std::nullopt, "a datagram larger than an announcement"}
                                              : ReadLanAnnouncement(data, static_cast<std::size_t>(size));
        if (announcement.Announcement) {
            Take(from, *announcement.Announcement, now);
        } else if (Refused++ == 0) {
            Report << "brimolund: ignored " << announcement.Problem << " from " << FormatNetAddress(from)
                   << " on the discovery port (further ones are not said)" << std::endl;
        }
    }
    // Expiry runs after reading, so a game heard in this same Poll is kept.
    std::erase_if(Heard, [now](const LanGame& game) { return now - game.Heard >= LanGameLifetime; });
}

void LanListener::Take(const ENetAddress& from, const LanAnnouncement& announcement, LanClock::time_point now)
{
    std::string address = FormatNetAddress(from);
    // The sender's port is cut off, so games are keyed by host and announced game port rather than
    // the announcer's sending socket.
    address.erase(address.rfind(':'));
    for (LanGame& game : Heard)
        if (game.Address == address && game.Announced.Port == announcement.Port) {
            game.Announced = announcement;
            game.Heard = now;
            return;
        }
    // New games beyond MaxLanGames are ignored until old ones expire; games already known still
    // refresh.
    if (Heard.size() < MaxLanGames)
        Heard.push_back({address, announcement, now});
}
