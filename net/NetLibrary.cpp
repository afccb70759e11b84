/*
 * Keeps ENet initialised while any successfully started NetLibrary lives, and counts the bytes
 * ENet holds through a malloc and free that store each block's size in front of it.
 */
#include "net/NetLibrary.h"

#include <enet/enet.h>

#include <cstdlib>
#include <cstring>

namespace {

int Users = 0;
std::size_t HeldBytes = 0;
std::size_t PeakBytes = 0;

// Each allocation carries its size in front, aligned for any type.
constexpr std::size_t SizeHeader = alignof(std::max_align_t);

void* CountedMalloc(std::size_t size)
{
    // The header is as wide as max_align_t's alignment, so the pointer after it keeps malloc's
    // alignment; the size sits in the header's first bytes.
    auto* block = static_cast<unsigned char*>(std::malloc(SizeHeader + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    HeldBytes += size;
    if (HeldBytes > PeakBytes)
        PeakBytes = HeldBytes;
    return block + SizeHeader;
}

void CountedFree(void* memory)
{
    if (!memory)
        return;
    auto* block = static_cast<unsigned char*>(memory) - SizeHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    HeldBytes -= size;
    std::free(block);
}

}  // namespace

NetLibrary::NetLibrary()
{
    // A failed start leaves Users unchanged and Ready false, so its destructor does not
    // deinitialise.
    if (Users == 0) {
        const ENetCallbacks callbacks = {CountedMalloc, CountedFree, nullptr};
        if (enet_initialize_with_callbacks(ENET_VERSION, &callbacks) != 0)
            return;
    }
    ++Users;
    Ready = true;
}

NetLibrary::~NetLibrary()
{
    if (!Ready)
        return;
    if (--Users == 0)
        enet_deinitialize();
}

std::size_t NetLibraryBytes() { return HeldBytes; }

std::size_t NetPeakBytes() { return PeakBytes; }

void ResetNetPeakBytes() { PeakBytes = HeldBytes; }
