/*
 * Stores a level as a flat array of block types and converts it to and from the game's text
 * format, whole files at a time. GroundLayer scans one column from the top. ReachableColumns
 * floods outward breadth-first using those ground layers, and WalkingFaults runs both checks for
 * every start column and gathers the results into a readable report.
 */
#include "levels/LevelModel.h"

#include <fstream>
#include <iterator>
#include <queue>
#include <sstream>

namespace levels {

// Every cell starts as type 0, empty.
Level::Level() : Blocks(Cells, 0) {}

int Level::GroundLayer(int x, int z) const
{
    for (int layer = 0; layer < Layers; ++layer)
        if (Get(x, layer, z) > 0)
            return layer;
    return NoGround;
}

std::string Level::ToText() const
{
    std::string text;
    text.reserve(Cells * 2);
    // The x, layer, z loop order matches Index, so the text follows storage order and FromText
    // reads it back in the same order.
    for (int x = 0; x < Width; ++x)
        for (int layer = 0; layer < Layers; ++layer)
            for (int z = 0; z < Depth; ++z) {
                text += std::to_string(Get(x, layer, z));
                text += ' ';
            }
    return text;
}

bool Level::FromText(const std::string& text)
{
    std::istringstream in(text);
    for (int x = 0; x < Width; ++x)
        for (int layer = 0; layer < Layers; ++layer)
            for (int z = 0; z < Depth; ++z) {
                int value = 0;
                // Parsing stops at the first missing or out-of-range number, so a false return
                // leaves earlier cells overwritten and later ones unchanged; numbers past the
                // 140,000th are ignored.
                if (!(in >> value) || value < 0 || value > 3)
                    return false;
                Set(x, layer, z, value);
            }
    return true;
}

bool Level::WriteFile(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = ToText();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that cannot be opened makes the write fail too, so both show up as false here.
    return static_cast<bool>(out);
}

bool Level::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromText(text);
}

std::vector<bool> ReachableColumns(const Level& level, Column start)
{
    std::vector<bool> reached(Width * Depth, false);
    std::queue<Column> open;
    // The start column counts as reached even when it has no ground.
    reached[start.X * Depth + start.Z] = true;
    open.push(start);
    constexpr int StepX[4] = {1, -1, 0, 0};
    constexpr int StepZ[4] = {0, 0, 1, -1};
    while (!open.empty()) {
        const Column here = open.front();
        open.pop();
        const int hereLayer = level.GroundLayer(here.X, here.Z);
        for (int i = 0; i < 4; ++i) {
            const Column next{here.X + StepX[i], here.Z + StepZ[i]};
            if (next.X < 0 || next.X >= Width || next.Z < 0 || next.Z >= Depth)
                continue;
            if (reached[next.X * Depth + next.Z])
                continue;
            // A lower layer index is higher ground: the climb is how many
            // layers the next column's ground lies above this one's.
            const int climb = hereLayer - level.GroundLayer(next.X, next.Z);
            // Example: here at ground 7, next at 4 gives climb 3, over MaxClimb, so blocked; next
            // at 9 gives -2, a drop, always allowed.
            if (climb > MaxClimb)
                continue;
            // Marking when queued rather than when popped keeps each column in the queue at most
            // once.
            reached[next.X * Depth + next.Z] = true;
            open.push(next);
        }
    }
    return reached;
}

std::string WalkingFaults(const Level& level)
{
    std::ostringstream faults;
    for (const Column& start : StartColumns)
        if (level.GroundLayer(start.X, start.Z) == NoGround)
            faults << "start (" << start.X << ", " << start.Z << ") has no ground\n";
    // Drops are one-way, so reachability is not symmetric and every ordered pair of starts is
    // checked; each failing pair gets its own line.
    for (const Column& from : StartColumns) {
        const std::vector<bool> reached = ReachableColumns(level, from);
        for (const Column& to : StartColumns)
            if (!reached[to.X * Depth + to.Z])
                faults << "(" << from.X << ", " << from.Z << ") cannot walk to (" << to.X << ", " << to.Z
                       << ")\n";
    }
    return faults.str();
}

}  // namespace levels
