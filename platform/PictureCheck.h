// The check a picture file passes before it is decoded. Owned by the shell's
// loaders (DataLoaders.h): SFML's decoder believes the sizes a file states
// and allocates for them, so the game looks first.
//
// The game's pictures are PNG files of at most 800 x 600, each drawn at its own
// size in an 800 x 600 window: nothing beyond the window is ever seen. A
// picture may be up to 4096 x 4096, five times the window each way (room
// for a sharper repaint), a size every OpenGL driver of the last decade takes
// as one texture; decoded to RGBA it then takes 64 MiB.
//
// Only PNG is accepted. SFML would also decode JPEG, BMP, GIF, TGA, PSD, HDR
// and PNM from a file named .png, each believing its own header (TGA has not
// even a signature to recognise it by); the game ships PNG only, so any other
// content is refused rather than checked format by format.
#pragma once

#include <cstddef>
#include <string>

constexpr unsigned MaxPictureSide = 4096;

// Empty when `bytes` are a PNG picture the game can use: the signature, an
// IHDR chunk first with a width and a height of 1 to MaxPictureSide and a
// valid bit depth and colour type, no chunk running past the end, and pixel
// data (the IDAT chunks) that unpacks, as zlib inflates it, to a whole stream
// no longer than the picture's stated rows hold, and those no more than a
// 4096 x 4096 RGBA picture's. Otherwise a short reason, and the picture must
// not be decoded. The pixel data is inflated into a small buffer that is
// thrown away, so the check itself allocates a fixed amount whatever the file
// claims.
std::string CheckPicture(const char* bytes, std::size_t size);
