#include "match/FastWorldRenderer.h"

#include "match/Camera.h"
#include "match/WorldRenderer.h"
#include "world/WorldGrids.h"

#include <SFML/OpenGL.hpp>

#include <array>
#include <cstring>
#include <vector>

namespace {

struct Vertex {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float NX = 0.0f;
    float NY = 0.0f;
    float NZ = 0.0f;
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
};

// One face of the unit box as DrawBox emits it: its normal and its four
// corners in the same order, so every quad is split into the same triangles
// and lit at the same corners as the reference's.
struct BoxFace {
    float Normal[3];
    float Corners[4][3];
    int Neighbour[3];  // the cell across the face: dx, dlayer, dz
};

// The faces in DrawBox's order: +z, -z, +y, -y, +x, -x. A layer above is -1.
constexpr BoxFace BoxFaces[6] = {
    {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}},
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {0, -1, 0}},
    {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 0}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {1, 0, 0}},
    {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {-1, 0, 0}},
};

// Where a face goes. A face whose neighbour is a drawable block is hidden
// while both are drawn; across a strip's x sides or a column's z sides the
// neighbour may lie outside the culling window, so those faces are kept in
// lists of their own and drawn only on the window's edge.
enum FaceList { MainFaces, MinusXFaces, PlusXFaces, MinusZFaces, PlusZFaces, FaceListCount };

struct FaceArray {
    std::vector<Vertex> Vertices;
    std::array<int, WorldDepth + 1> ZStart{};  // first vertex of column z; the end at WorldDepth
};

// The geometry of one x column plane: every layer and z of one x.
struct Strip {
    std::array<FaceArray, FaceListCount> Lists;
    bool Built = false;
};

// The grids as the strips were built from them, to find what changed.
struct GridCopy {
    std::vector<std::int32_t> Blocks;
    std::vector<std::uint8_t> Exposure;
    std::vector<std::uint8_t> Shadow;
    std::vector<Tint> Tints;
};

constexpr int StripCells = WorldLayers * WorldDepth;
constexpr float ShadowFactor = 0.5f;

std::array<Strip, WorldWidth> Strips;
GridCopy BuiltFrom;
int RebuiltStrips = 0;
int DrawnQuads = 0;

// Drawn when in the culling window: solid and exposed.
bool Drawable(int x, int layer, int z)
{
    if (x < 0 || x >= WorldWidth || layer < 0 || layer >= WorldLayers || z < 0 || z >= WorldDepth)
        return false;
    return BlockGrid[x][layer][z] != 0 && ExposureGrid[x][layer][z] != 0;
}

FaceList ListFor(int face, bool neighbourDrawable)
{
    if (!neighbourDrawable)
        return MainFaces;
    switch (face) {
    case 0: return PlusZFaces;
    case 1: return MinusZFaces;
    case 4: return PlusXFaces;
    case 5: return MinusXFaces;
    default: return FaceListCount;  // above or below in the same column: never seen
    }
}

void AddFace(std::vector<Vertex>& out, const BoxFace& face, int x, int layer, int z, const float colour[3])
{
    for (const auto& corner : face.Corners) {
        Vertex v;
        v.X = static_cast<float>(x) + corner[0];
        v.Y = static_cast<float>(-layer) + corner[1];
        v.Z = static_cast<float>(z) + corner[2];
        v.NX = face.Normal[0];
        v.NY = face.Normal[1];
        v.NZ = face.Normal[2];
        v.R = colour[0];
        v.G = colour[1];
        v.B = colour[2];
        out.push_back(v);
    }
}

void BuildStrip(int x)
{
    Strip& strip = Strips[static_cast<std::size_t>(x)];
    for (FaceArray& list : strip.Lists)
        list.Vertices.clear();
    for (int z = 0; z < WorldDepth; ++z) {
        for (FaceArray& list : strip.Lists)
            list.ZStart[static_cast<std::size_t>(z)] = static_cast<int>(list.Vertices.size());
        for (int layer = 0; layer < WorldLayers; ++layer) {
            if (!Drawable(x, layer, z))
                continue;
            // The material of DrawCube: the tint, halved in shadow.
            const Tint& tint = TintGrid[x][layer][z];
            float colour[3] = {tint.r, tint.g, tint.b};
            if (ShadowGrid[x][layer][z] != 0) {
                colour[0] *= ShadowFactor;
                colour[1] *= ShadowFactor;
                colour[2] *= ShadowFactor;
            }
            for (int f = 0; f < 6; ++f) {
                const BoxFace& face = BoxFaces[f];
                const bool hidden = Drawable(x + face.Neighbour[0], layer + face.Neighbour[1], z + face.Neighbour[2]);
                const FaceList list = ListFor(f, hidden);
                if (list != FaceListCount)
                    AddFace(strip.Lists[list].Vertices, face, x, layer, z, colour);
            }
        }
    }
    for (FaceArray& list : strip.Lists)
        list.ZStart[WorldDepth] = static_cast<int>(list.Vertices.size());
    strip.Built = true;
}

template <class Cell>
bool StripDiffers(const std::vector<Cell>& copy, WorldGrid<Cell> grid, int x)
{
    return std::memcmp(copy.data() + static_cast<std::size_t>(x) * StripCells, &grid[x][0][0],
                       sizeof(Cell) * StripCells) != 0;
}

template <class Cell>
void CopyGrid(std::vector<Cell>& copy, WorldGrid<Cell> grid)
{
    copy.assign(&grid[0][0][0], &grid[0][0][0] + WorldCells);
}

// Rebuilds the strips whose cells changed since the last build, and their
// neighbours, whose faces towards them depend on whether they are drawn.
void RebuildChangedStrips()
{
    RebuiltStrips = 0;
    std::array<bool, WorldWidth> stale{};
    const bool haveCopy = BuiltFrom.Blocks.size() == static_cast<std::size_t>(WorldCells);
    for (int x = 0; x < WorldWidth; ++x) {
        const bool changed = !haveCopy || StripDiffers(BuiltFrom.Blocks, BlockGrid, x) ||
                             StripDiffers(BuiltFrom.Exposure, ExposureGrid, x) ||
                             StripDiffers(BuiltFrom.Shadow, ShadowGrid, x) ||
                             StripDiffers(BuiltFrom.Tints, TintGrid, x);
        if (changed || !Strips[static_cast<std::size_t>(x)].Built) {
            for (int n = x - 1; n <= x + 1; ++n)
                if (n >= 0 && n < WorldWidth)
                    stale[static_cast<std::size_t>(n)] = true;
        }
    }
    bool any = false;
    for (int x = 0; x < WorldWidth; ++x)
        if (stale[static_cast<std::size_t>(x)]) {
            BuildStrip(x);
            ++RebuiltStrips;
            any = true;
        }
    if (any) {
        CopyGrid(BuiltFrom.Blocks, BlockGrid);
        CopyGrid(BuiltFrom.Exposure, ExposureGrid);
        CopyGrid(BuiltFrom.Shadow, ShadowGrid);
        CopyGrid(BuiltFrom.Tints, TintGrid);
    }
}

// The drawn index range [first, last] along one axis; empty when first > last.
struct IndexRange {
    int First = 0;
    int Last = -1;
};

IndexRange CulledRange(float focus, int count)
{
    IndexRange range;
    range.First = count;
    for (int i = 0; i < count; ++i)
        if (InCullingWindow(i, focus)) {
            if (range.First == count)
                range.First = i;
            range.Last = i;
        }
    return range;
}

void DrawColumns(const FaceArray& list, int firstZ, int lastZ)
{
    const int first = list.ZStart[static_cast<std::size_t>(firstZ)];
    const int count = list.ZStart[static_cast<std::size_t>(lastZ) + 1] - first;
    if (count == 0)
        return;
    const Vertex* base = list.Vertices.data();
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &base->X);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), &base->NX);
    glColorPointer(3, GL_FLOAT, sizeof(Vertex), &base->R);
    glDrawArrays(GL_QUADS, first, count);
    DrawnQuads += count / 4;
}

}  // namespace

void DrawWorldFast()
{
    RebuildChangedStrips();
    DrawnQuads = 0;
    const IndexRange xs = CulledRange(SceneCamera.FocusX, WorldWidth);
    const IndexRange zs = CulledRange(SceneCamera.FocusZ, WorldDepth);
    if (xs.First > xs.Last || zs.First > zs.Last)
        return;

    // One model-view for all blocks; the positions carry the translations.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyCamera();
    glBindTexture(GL_TEXTURE_2D, CubeTexture);
    // The per-vertex colour is the diffuse material DrawCube sets per block.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);

    for (int x = xs.First; x <= xs.Last; ++x) {
        const Strip& strip = Strips[static_cast<std::size_t>(x)];
        DrawColumns(strip.Lists[MainFaces], zs.First, zs.Last);
        // Faces towards a neighbour outside the window.
        DrawColumns(strip.Lists[MinusZFaces], zs.First, zs.First);
        DrawColumns(strip.Lists[PlusZFaces], zs.Last, zs.Last);
    }
    DrawColumns(Strips[static_cast<std::size_t>(xs.First)].Lists[MinusXFaces], zs.First, zs.Last);
    DrawColumns(Strips[static_cast<std::size_t>(xs.Last)].Lists[PlusXFaces], zs.First, zs.Last);

    // SFML's 2-D drawing sets only the arrays it uses: leave none enabled.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
}

void ForgetWorldGeometry()
{
    for (Strip& strip : Strips)
        strip.Built = false;
    BuiltFrom = GridCopy();
}

int LastRebuiltStrips() { return RebuiltStrips; }
int LastDrawnQuads() { return DrawnQuads; }
