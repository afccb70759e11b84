// The lossless coding of the tints of solid cells in a recording's start
// state. Owned by the replay library (the start record, ReplayRecords.h).
//
// A map tints every cell of a material with TintMaterial: base colour plus
// k * 0.0005 per channel, k = rand() % 100, three draws per cell, walking x,
// then z, then the layer. So, per material slot 1..3, the coding walks that
// slot's cells in the same order and numbers their channels 0, 1, 2 ... (red,
// green, blue of the first cell, then of the second ...). A channel whose
// value is the base plus k steps is known by its k. rand() of the C library
// the game runs on draws each number as the sum of the numbers drawn 3 and 31
// draws before it, plus a carry of 0 or 1, modulo 2^31; taken modulo 100, a
// draw is then one of four values given the k of channels i - 3 and i - 31,
// and a channel costs 2 bits (carry and wrap). The carries are themselves
// fixed by 31 bits that the carries seen so far reveal; once they are known a
// channel costs 1 bit (the wrap). Every other channel is an exception, listed
// with its k or its exact bits. Tints made some other way still come back
// exactly, only larger.
//
// Layout of one slot (docs/replay-format.md has every bound):
//   f32 base red, green, blue            finite
//   varint exceptions                    at most the slot's channels
//   per exception: varint gap            position = previous + 1 + gap
//                  u8 kind               0..99: that k; 255: f32 bits follow
//   varint hit bytes, then the bytes     1 or 2 bits per other channel, lowest first
#pragma once

#include "replay/ReplayBytes.h"
#include "world/WorldGrids.h"

#include <cstdint>
#include <vector>

// The value of shade k over base, as TintMaterial computes it.
float TintShade(float base, int k);

// Appends the tints of every solid cell of `blocks` (WorldCells values 0..3,
// [x][layer][z] order), slot 1, 2, 3 in turn. Tints of solid cells must be
// finite (CheckReplayStart).
void EncodeTints(const std::vector<std::int32_t>& blocks, const std::vector<Tint>& tints, ByteWriter& out);

// Reads what EncodeTints wrote for these blocks into `tints` (made WorldCells
// long; empty cells get {0, 0, 0}). A breach of the layout fails `in`.
void DecodeTints(const std::vector<std::int32_t>& blocks, ByteReader& in, std::vector<Tint>& tints);
