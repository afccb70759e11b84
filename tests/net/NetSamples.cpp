/*
 * Builds two lists of net messages, one with typical values and one with every field pushed to the
 * bound the format's Max constants allow. It also gives the side that sends a message and keeps
 * packets as fuzz seeds. SenderOf asks MaySend about the host only and falls back to the guest.
 * KeepAsNetFuzzSeed writes a packet, led by one sender byte, into the folder an environment
 * variable names, and does nothing when that variable is unset or empty or the packet is too
 * large.
 */
#include "NetSamples.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

std::vector<NetMessage> SampleNetMessages()
{
    NetInput input;
    input.Through = 120000;
    // Both moment stamps, 100000 and 116000, lie before Through at 120000.
    input.Moments = {NetMoment{100000, {ReplayKeyW | ReplayKeyD, ReplayButtonLeft, 512, -20}, 1, false},
                     NetMoment{116000, {ReplayKeyD, 0, 512, -20}, 0, true}};
    NetPeers peers;
    peers.Clock = 130000;
    peers.Received = 116000;
    peers.Moments = {NetPlaceMoment{0, NetMoment{129000, {ReplayKeyA, ReplayButtonRight, 100, 90}, 2, false}},
                     NetPlaceMoment{3, NetMoment{131000, {ReplayKeyS, 0, 0, 0}, 0, true}}};
    std::vector<std::uint8_t> state(300);
    // The index times 7 wraps modulo 256, so the bytes vary along the whole state: byte 37 holds
    // 259 - 256 = 3.
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<std::uint8_t>(i * 7);
    return {
        NetHello{NetProtocolVersion, "0.1.0", "gcc 12.2.0, optimised"},
        NetWelcome{2, "gcc 12.2.0, optimised"},
        NetRefused{NetRefusal::AnotherBuild, NetProtocolVersion, "0.1.0", "clang 14.0.6, debug"},
        NetLobby{0x05, true},
        NetStart{"canyon", 50.5f, 49.25f, state, SeededRandomState(7)},
        NetFrame{7, std::vector<std::uint8_t>(14, 0x21)},
        input,
        NetEnd{2, 0x0123456789abcdefull},
        NetBye{NetByeReason::Diverged},
        peers,
    };
}

std::vector<NetMessage> LargestNetMessages()
{
    const std::string version(MaxReplayVersionLength, '~');
    const std::string build(MaxReplayBuildLength, ' ');
    // Moments whose stamps lie as far from the message's clock as they may,
    // every field at its widest.
    const ReplayInput widest{ReplayAllKeys, ReplayAllButtons, -MaxNetPointer, -MaxNetPointer};
    NetInput input;
    // The highest stamp below MaxNetStamp, so the stamps counting up from 0 sit as far below it as
    // they can.
    input.Through = MaxNetStamp - 1;
    for (std::size_t i = 0; i < MaxNetInputEntries; ++i)
        input.Moments.push_back(NetMoment{i, widest, MaxNetPausePresses, true});
    NetPeers peers;
    peers.Clock = MaxNetStamp - 1;
    peers.Received = MaxNetStamp - 1;
    for (std::size_t i = 0; i < MaxNetPeerEntries; ++i)
        peers.Moments.push_back(NetPlaceMoment{3, NetMoment{i, widest, MaxNetPausePresses, true}});
    return {
        NetHello{NetProtocolVersion, version, build},
        NetWelcome{3, build},
        NetRefused{NetRefusal::Full, NetProtocolVersion, version, build},
        NetLobby{NetAllSeats, true},
        NetStart{std::string(MaxReplayMapLength, 'z'), -1.0f, 1e30f, std::vector<std::uint8_t>(MaxNetStartState, 0xff),
                 SeededRandomState(0xffffffffu)},
        NetFrame{0xffffffffu, std::vector<std::uint8_t>(MaxNetFrameBody, 0)},
        input,
        NetEnd{-1, ~0ull},
        NetBye{NetByeReason::Closed},
        peers,
    };
}

NetSender SenderOf(const NetMessage& message)
{
    // A kind the host may send goes to the host even if a guest may also send it. Only kinds the
    // host may not send fall to the guest.
    return MaySend(NetSender::Host, KindOf(message)) ? NetSender::Host : NetSender::Guest;
}

void KeepAsNetFuzzSeed(const std::string& name, NetSender sender, const std::vector<std::uint8_t>& packet)
{
    // A null result (unset) and an empty value both skip writing, so seeds are kept only on
    // request.
    const char* folder = std::getenv("BRIMOLUND_NET_SEEDS");
    // The fuzz target's runs take inputs of up to 64 KiB.
    if (!folder || folder[0] == '\0' || packet.size() >= (64u << 10))
        return;
    std::string bytes(1, sender == NetSender::Host ? '\0' : '\1');
    bytes.append(packet.begin(), packet.end());
    WriteBytes(std::filesystem::path(folder) / name, bytes);
}
