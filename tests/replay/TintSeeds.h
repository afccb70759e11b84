// Crafted tint codings (replay/TintCoding.h) over small block grids: the
// bytes a start state holds for its tints, well-formed ones that reach every
// path of DecodeTints (exceptions of each kind, predicted channels before
// and after the carries are known, all three slots) and ones that break the
// layout in one place each. Made for the seeds of the replay reader's fuzz
// target, whose mutations of whole recordings rarely get past the compressed
// start state into the tint coding, and for the tint coding's own tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TintSeed {
    std::string Name;                  // a short name, fit for a file name
    std::vector<std::int32_t> Blocks;  // WorldCells long, values 0..3, few solid
    std::vector<std::uint8_t> Bytes;   // the tint coding DecodeTints reads for Blocks
    // Empty when DecodeTints takes every byte and nothing more; otherwise a
    // part of the reason it gives for refusing them.
    std::string Refusal;
};

// The seeds, the same on every call. A start state of a seed is its blocks
// (as the format stores them), then its bytes, then whatever the format puts
// after the tints.
std::vector<TintSeed> TintCodingSeeds();
