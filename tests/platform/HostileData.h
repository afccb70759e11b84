// Made-up data files for the tests of the loaders: PNG pictures of any layout
// (or lying about it), and files of the kinds a careless or hostile user
// leaves where the game looks (a FIFO, a sparse file of any size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct PngLayout {
    std::uint32_t Width = 1;
    std::uint32_t Height = 1;
    unsigned Depth = 8;
    unsigned ColourType = 6;  // RGBA
    bool Interlaced = false;
};

// The bytes of filtered rows a picture of this layout holds.
std::uint64_t PngRawBytes(const PngLayout& layout);

// A PNG file of this layout whose pixel data unpacks to `rawBytes` zero bytes
// (the layout's own size when 0): all pixels black, or a file that lies about
// its size when rawBytes differs. A palette picture gets a one-colour PLTE.
// `cutBytes` are left off the end of the compressed pixel data, with the
// chunk's length and CRC made for what is left: every chunk whole, the data
// cut short.
std::string MakePng(const PngLayout& layout, std::uint64_t rawBytes = 0, std::size_t cutBytes = 0);

// A FIFO, and a sparse file of `size` bytes (nothing but zeros, no disk used).
void MakeFifo(const std::filesystem::path& path);
void MakeSparseFile(const std::filesystem::path& path, std::uint64_t size);
