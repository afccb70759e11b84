// Fuzz target of the network's readers. An input's first byte says who sent
// it (bit 0: 0 the host, 1 a guest); the rest is one packet, read by
// ReadNetMessage as from that side and by ReadLanAnnouncement as a datagram
// on the discovery port. Whatever is not refused must respect every bound,
// be a kind its sender may send, fit its kind's size, and come back the same
// when written again; whatever is refused says why in one line.
#include "net/LanGames.h"
#include "net/NetMessages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "net reader fault: %s\n", what);
        std::abort();
    }
}

void CheckLine(const std::string& problem)
{
    Check(!problem.empty(), "a refusal says why");
    Check(problem.find('\n') == std::string::npos, "in one line");
}

void ReadMessage(const std::uint8_t* data, std::size_t size, NetSender sender)
{
    const NetRead read = ReadNetMessage(data, size, sender);
    if (!read.Message) {
        CheckLine(read.Problem);
        return;
    }
    const NetMessage& message = *read.Message;
    Check(read.Problem.empty(), "no reason for what is read");
    Check(CheckNetMessage(message).empty(), "within bounds");
    Check(MaySend(sender, KindOf(message)), "of the sender's kinds");
    Check(size <= MaxNetMessageBytes(KindOf(message)) && size <= MaxNetPacketBytes(), "within its kind's size");
    const std::vector<std::uint8_t> again = WriteNetMessage(message);
    Check(again.size() <= MaxNetMessageBytes(KindOf(message)), "written again within its kind's size");
    const NetRead reread = ReadNetMessage(again.data(), again.size(), sender);
    Check(reread.Message && *reread.Message == message, "the same when written again");
}

void ReadAnnouncement(const std::uint8_t* data, std::size_t size)
{
    const LanRead read = ReadLanAnnouncement(data, size);
    if (!read.Announcement) {
        CheckLine(read.Problem);
        return;
    }
    Check(size <= MaxLanAnnouncementBytes, "an announcement within its size");
    const std::vector<std::uint8_t> again = WriteLanAnnouncement(*read.Announcement);
    const LanRead reread = ReadLanAnnouncement(again.data(), again.size());
    Check(reread.Announcement && *reread.Announcement == *read.Announcement, "an announcement the same when written again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A copy of exactly the packet's size, so that the sanitizer sees a read
    // past its end.
    const std::vector<std::uint8_t> packet(data + 1, data + size);
    ReadMessage(packet.data(), packet.size(), (data[0] & 1) ? NetSender::Guest : NetSender::Host);
    ReadAnnouncement(packet.data(), packet.size());
    return 0;
}
