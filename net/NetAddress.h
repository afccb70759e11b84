// Network addresses as a player types them ("HOST[:PORT]", a port alone) and
// as ENet takes them. Owned by the net library.
//
// HOST is a name (letters, digits, '-' and '.') or an IPv4 address; ENet
// speaks IPv4 only, so an IPv6 address is refused. PORT is a decimal number
// 1..65535. Whatever is refused is one line on the report stream.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

struct NetEndpoint {
    std::string Host;  // as typed, spaces around it trimmed
    std::uint16_t Port = 0;
    bool operator==(const NetEndpoint&) const = default;
};

// "HOST[:PORT]", the port `defaultPort` when none is given.
std::optional<NetEndpoint> ParseNetEndpoint(const std::string& text, std::uint16_t defaultPort, std::ostream& report);

// A port alone, as `--host PORT` takes it.
std::optional<std::uint16_t> ParseNetPort(const std::string& text, std::ostream& report);

// ENet's address for an endpoint: an IPv4 address as it stands, a name
// looked up by the system's resolver (which may wait for a name server).
std::optional<ENetAddress> ResolveNetEndpoint(const NetEndpoint& endpoint, std::ostream& report);

// The same, without waiting: a name is looked up on a thread of its own
// (the system's resolver may wait many seconds for a name server that does
// not answer, and the window must go on meanwhile), polled with Done. A
// lookup given up (destroyed before it is done) leaves its thread to end by
// itself, holding nothing of the owner's; it frees what it had when the
// resolver returns. An IPv4 address is done at once, with no thread.
class NetLookup {
public:
    explicit NetLookup(const NetEndpoint& endpoint);
    ~NetLookup();
    NetLookup(const NetLookup&) = delete;
    NetLookup& operator=(const NetLookup&) = delete;

    // The lookup has ended (Address then says how).
    bool Done() const;
    // The address, or nothing when the name was not found; only once Done.
    std::optional<ENetAddress> Address() const;
    // The line for a name not found ("brimolund: cannot find the host
    // \"name\""); only once Done.
    std::string Problem() const;

private:
    struct Shared;
    std::shared_ptr<Shared> State;
};

// "192.168.1.20:30610".
std::string FormatNetAddress(const ENetAddress& address);
