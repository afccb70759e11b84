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

// "192.168.1.20:30610".
std::string FormatNetAddress(const ENetAddress& address);
