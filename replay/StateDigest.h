// 64-bit digests of the simulation's state, compared between a recording and
// its replay. Owned by the replay library. A digest is defined over exact bit
// patterns (a float by its 32 bits, so 0 and -0 differ), in the order given
// here, so the same state gives the same digest on every run of the same
// build. They only tell that something differs; finding what is left to a
// comparison of the fields.
//
// The digest function: four lanes v0..v3 start at DigestSeed + 0, + P1,
// + P2, + P3; the 64-bit words w_0 .. w_(n-1) go to the lanes in turn (w_j to
// lane j mod 4), each folded as v = rotl(v + w_j * P2, 31) * P1; the result
// is rotl(v0, 1) + rotl(v1, 7) + rotl(v2, 12) + rotl(v3, 18), xor n * P3,
// then an avalanche (StateDigest.cpp has the constants). A float or an int
// is one word of its 32 bits, zero-extended.
//
// CombatDigest: the player's PosX, PosY, PosZ, PrevX, PrevY, PrevZ,
// BlastTimer, ShotTimer, Health; then bots 1, 2, 3 in the order given, each
// the same nine fields and its Number; then the win timer.
//
// FrameStateDigest, what a frame records: the upper 32 bits of CombatDigest
// above the upper 32 bits of BulletsDigest, so that a frame whose state
// differs tells which of the two differs (FrameCombatPart, FrameBulletsPart).
//
// BulletsDigest: BulletList's length, then each bullet in the list's order:
// PosX, PosY, PosZ, DirX, DirZ, Owner.
//
// WorldDigest: BlockGrid, two cells a word (the lower-index cell in the low
// half); ExposureGrid, then ShadowGrid, eight cells a word (the lower-index
// cell in the low byte); then two words for every cell: its tint's r and g
// (r in the low half), then b, both 0 for an empty cell (BlockGrid 0). Cells
// in [x][layer][z] order throughout. Tints of empty cells do not count: they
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

// The two halves of a FrameStateDigest: the combatants', the bullets'.
constexpr std::uint32_t FrameCombatPart(std::uint64_t frameDigest) { return static_cast<std::uint32_t>(frameDigest >> 32); }
constexpr std::uint32_t FrameBulletsPart(std::uint64_t frameDigest) { return static_cast<std::uint32_t>(frameDigest); }
