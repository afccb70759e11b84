// 64-bit digests of the simulation's state, compared between a recording and
// its replay. Owned by the replay library. A digest is defined over exact bit
// patterns (a float by its 32 bits, so 0 and -0 differ), in the order given
// here, so the same state gives the same digest on every run of the same
// build. They only tell that something differs; finding what is left to a
// comparison of the fields.
//
// The digest function: a sequence of 64-bit words w_1 .. w_n is folded as
//   h_0 = DigestSeed;  h_i = rotl(h_{i-1} + w_i * P2, 31) * P1
// and finished with n and an avalanche (StateDigest.cpp has the constants).
// A float or an int is one word of its 32 bits, zero-extended.
//
// CombatDigest: the player's PosX, PosY, PosZ, PrevX, PrevY, PrevZ,
// BlastTimer, ShotTimer, Health; then bots 1, 2, 3 in the order given, each
// the same nine fields and its Number; then the win timer.
//
// FrameStateDigest, what a frame records: the two words CombatDigest and
// BulletsDigest folded in this order.
//
// BulletsDigest: BulletList's length, then each bullet in the list's order:
// PosX, PosY, PosZ, DirX, DirZ, Owner.
//
// WorldDigest: BlockGrid, two cells a word (the lower-index cell in the low
// half); ExposureGrid, then ShadowGrid, eight cells a word (the lower-index
// cell in the low byte); then for every solid cell (BlockGrid not 0) in grid
// order its tint's r and g in one word (r low), b in the next. Cells in
// [x][layer][z] order throughout. Tints of empty cells do not count: they
// play no part in a match.
#pragma once

#include <cstdint>

class Player;
class Bot;

std::uint64_t CombatDigest(const Player& player, const Bot& bot1, const Bot& bot2, const Bot& bot3,
                           float winTimer);
std::uint64_t BulletsDigest();
std::uint64_t FrameStateDigest(const Player& player, const Bot& bot1, const Bot& bot2, const Bot& bot3,
                               float winTimer);
std::uint64_t WorldDigest();
