// Fuzz target of the check a picture passes before SFML decodes it. Any input
// must be judged without a fault, within fixed memory; a passed one must be a
// PNG whose header states 1 to MaxPictureSide pixels each way.
#include "platform/PictureCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t ReadBig32(const std::uint8_t* at)
{
    return (static_cast<std::uint32_t>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "picture check fault: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string reason = CheckPicture(reinterpret_cast<const char*>(data), size);
    if (reason.empty()) {
        Check(size >= 33 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0,
              "a pass without a PNG header");
        const std::uint32_t width = ReadBig32(data + 16);
        const std::uint32_t height = ReadBig32(data + 20);
        Check(width >= 1 && width <= MaxPictureSide && height >= 1 && height <= MaxPictureSide, "a pass out of bounds");
    }
    return 0;
}
