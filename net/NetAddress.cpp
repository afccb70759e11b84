/*
 * Turns typed "HOST[:PORT]" text and bare ports into endpoints, with each refusal one line on the
 * report stream, and turns endpoints into ENet's IPv4 addresses and back into text. A dotted IPv4
 * host is converted directly; any other host goes to getaddrinfo, either on the caller's thread
 * (ResolveNetEndpoint) or on a detached thread (NetLookup). A NetLookup and its thread share one
 * Shared block: the thread writes Found under Guard and then sets Finished, so an owner that sees
 * Done reads a settled Address.
 */
#include "net/NetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The longest name the resolver takes.
constexpr std::size_t MaxHostLength = 253;

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool HostCharacter(char c)
{
    return Digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

// Only spaces and tabs are trimmed, and all-blank text gives empty: " x\t" has first 1 and last 1,
// giving "x".
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The reason `text` is no port, or empty (and `port` set).
std::string ReadPort(const std::string& text, std::uint16_t& port)
{
    if (text.empty())
        return "no port after the ':'";
    // The bound is checked after each digit, so a long run of digits is refused before it can
    // overflow: "70000" stops at its fifth digit. Leading zeros pass, so "080" is 80.
    unsigned long value = 0;
    for (const char c : text) {
        if (!Digit(c))
            return "the port \"" + text + "\" is not a number";
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return "the port " + text + " is not in 1..65535";
    }
    // "0" and "000" pass the digit loop but are refused here.
    if (value == 0)
        return "the port " + text + " is not in 1..65535";
    port = static_cast<std::uint16_t>(value);
    return {};
}

std::string CheckHost(const std::string& host)
{
    if (host.empty())
        return "no host before the port";
    if (host.size() > MaxHostLength)
        return "a host name longer than 253 characters";
    for (const char c : host)
        if (!HostCharacter(c))
            return "a host name may hold only letters, digits, '-' and '.'";
    return {};
}

}  // namespace

std::optional<NetEndpoint> ParseNetEndpoint(const std::string& text, std::uint16_t defaultPort, std::ostream& report)
{
    const std::string address = Trimmed(text);
    NetEndpoint endpoint;
    endpoint.Port = defaultPort;
    std::string problem;
    // A leading '[' or a second colon marks IPv6: "::1" has colons at 0 and 1.
    const std::size_t colon = address.find(':');
    if (address.empty())
        problem = "no address";
    else if (address.front() == '[' || (colon != std::string::npos && address.find(':', colon + 1) != std::string::npos))
        problem = "IPv6 addresses are not supported; give an IPv4 address or a name";
    else {
        // With no colon, substr(0, npos) takes the whole text and Port keeps defaultPort; "host:"
        // gives ReadPort an empty text.
        endpoint.Host = address.substr(0, colon);
        problem = CheckHost(endpoint.Host);
        // The port is read only after the host passes, so at most one problem is reported.
        if (problem.empty() && colon != std::string::npos)
            problem = ReadPort(address.substr(colon + 1), endpoint.Port);
    }
    if (!problem.empty()) {
        report << "brimolund: \"" << text << "\" is not an address HOST[:PORT]: " << problem << std::endl;
        return std::nullopt;
    }
    return endpoint;
}

std::optional<std::uint16_t> ParseNetPort(const std::string& text, std::ostream& report)
{
    std::uint16_t port = 0;
    std::string problem = ReadPort(text, port);
    // ReadPort's empty-text message speaks of a ':', which a bare port has none of, so it is
    // replaced.
    if (text.empty())
        problem = "no port";
    if (!problem.empty()) {
        report << "brimolund: \"" << text << "\" is not a port: " << problem << std::endl;
        return std::nullopt;
    }
    return port;
}

namespace {

// A dotted address as it stands, never sent to a name server.
std::optional<ENetAddress> Numeric(const NetEndpoint& endpoint)
{
    in_addr numeric = {};
    // Only a dotted IPv4 address parses, so any name falls through to LookUp; s_addr stays in
    // network byte order, as ENet's host field keeps it.
    if (inet_pton(AF_INET, endpoint.Host.c_str(), &numeric) != 1)
        return std::nullopt;
    ENetAddress address = {};
    address.host = numeric.s_addr;
    address.port = endpoint.Port;
    return address;
}

// The system's resolver, for IPv4 (ENet's only kind); it may wait.
std::optional<ENetAddress> LookUp(const NetEndpoint& endpoint)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(endpoint.Host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<ENetAddress> address;
    // The first IPv4 entry wins, and the length check keeps the cast within the returned sockaddr.
    for (const addrinfo* at = found; at && !address; at = at->ai_next)
        if (at->ai_family == AF_INET && at->ai_addrlen >= sizeof(sockaddr_in)) {
            ENetAddress taken = {};
            taken.host = reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr.s_addr;
            taken.port = endpoint.Port;
            address = taken;
        }
    freeaddrinfo(found);
    return address;
}

std::string NotFound(const NetEndpoint& endpoint)
{
    return "brimolund: cannot find the host \"" + endpoint.Host + "\"";
}

}  // namespace

std::optional<ENetAddress> ResolveNetEndpoint(const NetEndpoint& endpoint, std::ostream& report)
{
    std::optional<ENetAddress> address = Numeric(endpoint);
    if (!address)
        address = LookUp(endpoint);
    if (!address)
        report << NotFound(endpoint) << std::endl;
    return address;
}

// What the lookup's thread and its owner share; the last of them to let go
// frees it.
struct NetLookup::Shared {
    NetEndpoint Endpoint;
    std::atomic<bool> Finished = false;
    std::mutex Guard;
    std::optional<ENetAddress> Found;
};

NetLookup::NetLookup(const NetEndpoint& endpoint) : State(std::make_shared<Shared>())
{
    State->Endpoint = endpoint;
    // No thread exists yet, so Found and Finished are set without the lock.
    if (const std::optional<ENetAddress> numeric = Numeric(endpoint)) {
        State->Found = numeric;
        State->Finished = true;
        return;
    }
    // The shared_ptr is taken by value, so the thread keeps Shared alive after its NetLookup is
    // destroyed.
    const auto run = [](std::shared_ptr<Shared> shared) {
        std::optional<ENetAddress> found = LookUp(shared->Endpoint);
        // Found is stored before Finished under the lock, so a Done seen true means Address holds
        // the result.
        const std::lock_guard<std::mutex> lock(shared->Guard);
        shared->Found = found;
        shared->Finished = true;
    };
    try {
        std::thread(run, State).detach();
    } catch (const std::system_error&) {
        // The constructor then blocks until the resolver returns, and Done is true at once.
        run(State);  // no thread to be had: the lookup waits here instead
    }
}

NetLookup::~NetLookup() = default;

bool NetLookup::Done() const { return State->Finished; }

std::optional<ENetAddress> NetLookup::Address() const
{
    const std::lock_guard<std::mutex> lock(State->Guard);
    return State->Found;
}

// Empty while the lookup runs and after a success.
std::string NetLookup::Problem() const { return Done() && !Address() ? NotFound(State->Endpoint) : std::string(); }

std::string FormatNetAddress(const ENetAddress& address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr numeric = {};
    numeric.s_addr = address.host;
    inet_ntop(AF_INET, &numeric, text, sizeof text);
    return std::string(text) + ":" + std::to_string(address.port);
}
