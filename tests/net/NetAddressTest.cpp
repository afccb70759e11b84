// Addresses as a player types them: HOST[:PORT] with a name or an IPv4
// address, a port alone; what is refused says why in one line. Only
// numbers and "localhost" (in /etc/hosts) are resolved: no test asks a name
// server.
#include "net/NetAddress.h"
#include "net/NetMessages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each case goes through ParseNetEndpoint with NetDefaultPort as the fallback port. An accepted
// text must leave the report empty; a refused one must write one line holding the reason's words.
// For example, "localhost:00080" is taken as port 80, leading zeros and all, while "host: 80" is
// refused because the space sits inside the port.
TEST(NetAddress, HostAndPort)
{
    struct Case {
        const char* Text;
        // Port is checked only when Host is set; for a refused case, Reason must appear somewhere
        // in the report line.
        const char* Host;  // nullptr: refused
        std::uint16_t Port;
        const char* Reason;
    };
    const Case cases[] = {
        {"192.168.1.20", "192.168.1.20", NetDefaultPort, ""},
        {"192.168.1.20:4000", "192.168.1.20", 4000, ""},
        {"  brimo-box.local:1 ", "brimo-box.local", 1, ""},
        {"localhost:65535", "localhost", 65535, ""},
        {"localhost:00080", "localhost", 80, ""},
        {"", nullptr, 0, "no address"},
        {"   ", nullptr, 0, "no address"},
        {":4000", nullptr, 0, "no host before the port"},
        {"host:", nullptr, 0, "no port after the ':'"},
        {"host:0", nullptr, 0, "not in 1..65535"},
        {"host:65536", nullptr, 0, "not in 1..65535"},
        {"host:99999999999999999999", nullptr, 0, "not in 1..65535"},
        {"host:-1", nullptr, 0, "is not a number"},
        {"host:+80", nullptr, 0, "is not a number"},
        {"host:80x", nullptr, 0, "is not a number"},
        {"host: 80", nullptr, 0, "is not a number"},
        {"[::1]:4000", nullptr, 0, "IPv6"},
        {"::1", nullptr, 0, "IPv6"},
        {"fe80::1:4000", nullptr, 0, "IPv6"},
        {"ho st", nullptr, 0, "only letters, digits"},
        {"host;rm -rf", nullptr, 0, "only letters, digits"},
        {"h\xc3\xa9te", nullptr, 0, "only letters, digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        std::ostringstream report;
        const std::optional<NetEndpoint> endpoint = ParseNetEndpoint(c.Text, NetDefaultPort, report);
        if (c.Host) {
            ASSERT_TRUE(endpoint) << report.str();
            EXPECT_EQ(*endpoint, (NetEndpoint{c.Host, c.Port}));
            EXPECT_EQ(report.str(), "");
            continue;
        }
        EXPECT_FALSE(endpoint);
        const std::string line = report.str();
        EXPECT_NE(line.find(c.Reason), std::string::npos) << line;
        // The line's only newline must be its last character, so a refusal never spreads over two
        // lines.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    }
    std::ostringstream report;
    // A host of 254 letters is one over the 253-character bound, so it is refused before the port
    // matters.
    EXPECT_FALSE(ParseNetEndpoint(std::string(254, 'a'), 1, report));
    EXPECT_NE(report.str().find("longer than 253"), std::string::npos);
}

TEST(NetAddress, PortAlone)
{
    std::ostringstream report;
    EXPECT_EQ(ParseNetPort("30610", report), std::optional<std::uint16_t>(30610));
    EXPECT_EQ(ParseNetPort("1", report), std::optional<std::uint16_t>(1));
    EXPECT_EQ(report.str(), "");
    // Each of these is refused with the same phrase: empty, zero, out of range, a word, a trailing
    // space, a sign or an exponent. ParseNetPort does not trim spaces the way the endpoint parse
    // does.
    for (const char* text : {"", "0", "65536", "port", "30610 ", "-5", "3e4"}) {
        std::ostringstream refused;
        EXPECT_FALSE(ParseNetPort(text, refused)) << text;
        EXPECT_NE(refused.str().find("is not a port"), std::string::npos) << refused.str();
    }
}

TEST(NetAddress, NumbersAndLocalhostResolveWithoutANameServer)
{
    std::ostringstream report;
    // Only a numeric host and "localhost" are used, so resolving never needs a name server.
    // FormatNetAddress writes the result back as "a.b.c.d:port".
    const std::optional<ENetAddress> numeric = ResolveNetEndpoint({"127.0.0.1", 4567}, report);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(FormatNetAddress(*numeric), "127.0.0.1:4567");
    const std::optional<ENetAddress> local = ResolveNetEndpoint({"localhost", 80}, report);
    ASSERT_TRUE(local) << report.str();
    EXPECT_EQ(FormatNetAddress(*local), "127.0.0.1:80");
}

}  // namespace
