// ENet's start and end for the net library, and the memory ENet holds.
// Every object that uses ENet keeps a NetLibrary: the first one initialises
// ENet with allocation functions that count what it holds, the last one
// deinitialises it. One thread only, as everything else in the game.
#pragma once

#include <cstddef>

class NetLibrary {
public:
    NetLibrary();
    ~NetLibrary();
    NetLibrary(const NetLibrary&) = delete;
    NetLibrary& operator=(const NetLibrary&) = delete;

    // ENet is ready (enet_initialize succeeded).
    bool Ok() const { return Ready; }

private:
    bool Ready = false;
};

// The bytes ENet holds now through its allocation functions (hosts, peers,
// packets, queued commands), and the most it held at once since the last
// ResetNetPeakBytes: the figure that a flood of peers must keep bounded.
std::size_t NetLibraryBytes();
std::size_t NetPeakBytes();
void ResetNetPeakBytes();
