// A level as the asset tools build it: block types per cell, indexed
// [x][layer][z] like the game's BlockGrid (layer 0 on top), with the one
// writer that produces the game's save format and the walking check that
// every shipped map must pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace levels {

constexpr int Width = 100;   // x
constexpr int Layers = 14;   // layer 0 on top
constexpr int Depth = 100;   // z
constexpr int Cells = Width * Layers * Depth;

// The layer index a column with no solid block reports as its ground: the
// figure then stands at the bottom of the world, one layer below layer 13.
constexpr int NoGround = Layers;

// The highest climb, in layers, that a walking figure accepts in one step.
constexpr int MaxClimb = 2;

struct Column {
    int X = 0;
    int Z = 0;
};

// Where the four combatants of a match start: the player, then bots 1 to 3.
constexpr std::array<Column, 4> StartColumns = {{{50, 50}, {90, 50}, {10, 50}, {50, 90}}};

class Level {
public:
    Level();

    int Get(int x, int layer, int z) const { return Blocks[Index(x, layer, z)]; }
    void Set(int x, int layer, int z, int type) { Blocks[Index(x, layer, z)] = static_cast<std::int8_t>(type); }

    // Makes the column solid from its ground layer down to layer 13, taking
    // each layer's type from materialOf(layer), and empty above it.
    template <class MaterialOf>
    void FillColumn(int x, int z, int groundLayer, MaterialOf materialOf)
    {
        for (int layer = 0; layer < Layers; ++layer)
            Set(x, layer, z, layer < groundLayer ? 0 : materialOf(layer));
    }

    // The topmost solid layer of the column, as the game's terrain following
    // finds it; NoGround when all layers are empty.
    int GroundLayer(int x, int z) const;

    // The level in the game's save format: every cell, x outermost, then the
    // layer, then z, as a decimal number followed by one space, no newlines.
    std::string ToText() const;
    // Parses the text written by ToText (or any whitespace-separated list of
    // 140,000 integers); false when there are fewer numbers or a value is
    // outside 0..3.
    bool FromText(const std::string& text);

    bool WriteFile(const std::string& path) const;
    bool ReadFile(const std::string& path);

private:
    static int Index(int x, int layer, int z) { return (x * Layers + layer) * Depth + z; }
    std::vector<std::int8_t> Blocks;
};

// Every column a figure can walk to from the start column, where a step to a
// 4-neighbouring column may climb at most MaxClimb layers and drop any depth.
// Result indexed [x * Depth + z].
std::vector<bool> ReachableColumns(const Level& level, Column start);

// Empty when every start column has ground and every start reaches every
// other; otherwise one line per fault.
std::string WalkingFaults(const Level& level);

}  // namespace levels
