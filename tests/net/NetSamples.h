// Messages of every kind for the net tests: a typical one and the largest
// one of each, who sends each, and the fuzz target's seeds.
#pragma once

#include "net/NetMessages.h"

#include <string>
#include <vector>

// One message of each kind, in the order of NetMessage's alternatives.
std::vector<NetMessage> SampleNetMessages();
// The largest message of each kind the format takes.
std::vector<NetMessage> LargestNetMessages();
// The side that sends a message of this kind (the host for a Bye).
NetSender SenderOf(const NetMessage& message);

// Keeps a packet as a seed of fuzz_net_message when BRIMOLUND_NET_SEEDS names
// a folder: its first byte the sender (0 the host, 1 a guest), then the
// packet.
void KeepAsNetFuzzSeed(const std::string& name, NetSender sender, const std::vector<std::uint8_t>& packet);
