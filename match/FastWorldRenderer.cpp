#include "match/FastWorldRenderer.h"

#include "match/Camera.h"
#include "match/WorldRenderer.h"
#include "world/WorldChanges.h"
#include "world/WorldGrids.h"

// Buffer objects (OpenGL 1.5), which Mesa's libGL exports.
#define GL_GLEXT_PROTOTYPES 1
#include <SFML/OpenGL.hpp>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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

// The faces of a strip are kept by face (DrawBox's numbering) and by kind:
// - Open: towards an empty cell, the outside of the grid, or a solid cell
//   that is not sealed. Always drawn.
// - Sealed: towards a sealed block (solid, not drawable, all six neighbours
//   solid). From an eye above the world and inside the window's columns a
//   line of sight reaches such a face only by entering the solid ground
//   through a drawn face, which is nearer; so these are drawn only for other
//   eyes (a match's first frame looks from outside the window).
// - Shared: towards a drawable block, hidden while both are drawn. Across a
//   strip's x sides and a column's z sides the neighbour may lie outside the
//   culling window, so these are drawn on the window's edge; above and below
//   lies the same column, so shared +y and -y faces are not kept at all.
enum FaceKind { OpenFaces, SealedFaces, SharedFaces, FaceKindCount };
constexpr int FaceCount = 6;
enum BoxFaceNumber { PlusZ, MinusZ, PlusY, MinusY, PlusX, MinusX };

struct FaceArray {
    std::vector<Vertex> Vertices;              // while building
    int Offset = 0;                            // its first vertex in the strip's buffer
    std::array<int, WorldDepth + 1> ZStart{};  // first vertex of column z; the end at WorldDepth
};

// The geometry of one x column plane, every layer and z of one x, in one
// buffer object: its lists one after the other.
struct Strip {
    std::array<std::array<FaceArray, FaceCount>, FaceKindCount> Lists;
    GLuint Buffer = 0;
    bool Built = false;
};

constexpr float ShadowFactor = 0.5f;

std::array<Strip, WorldWidth> Strips;
int RebuiltStrips = 0;
int DrawnQuads = 0;

// Drawn when in the culling window: solid and exposed.
bool Drawable(int x, int layer, int z)
{
    if (x < 0 || x >= WorldWidth || layer < 0 || layer >= WorldLayers || z < 0 || z >= WorldDepth)
        return false;
    return BlockGrid[x][layer][z] != 0 && ExposureGrid[x][layer][z] != 0;
}

bool Solid(int x, int layer, int z)
{
    if (x < 0 || x >= WorldWidth || layer < 0 || layer >= WorldLayers || z < 0 || z >= WorldDepth)
        return false;
    return BlockGrid[x][layer][z] != 0;
}

bool Sealed(int x, int layer, int z)
{
    return Solid(x, layer, z) && !Drawable(x, layer, z) && Solid(x + 1, layer, z) && Solid(x - 1, layer, z) &&
           Solid(x, layer + 1, z) && Solid(x, layer - 1, z) && Solid(x, layer, z + 1) && Solid(x, layer, z - 1);
}

// The kind of a face of a drawable block whose neighbour across it is
// (x, layer, z); FaceKindCount: never drawn.
FaceKind KindFor(int face, int x, int layer, int z)
{
    if (Drawable(x, layer, z))
        return face == PlusY || face == MinusY ? FaceKindCount : SharedFaces;
    return Sealed(x, layer, z) ? SealedFaces : OpenFaces;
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
    for (auto& kind : strip.Lists)
        for (FaceArray& list : kind)
            list.Vertices.clear();
    for (int z = 0; z < WorldDepth; ++z) {
        for (auto& kind : strip.Lists)
            for (FaceArray& list : kind)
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
            for (int f = 0; f < FaceCount; ++f) {
                const BoxFace& face = BoxFaces[f];
                const FaceKind kind =
                    KindFor(f, x + face.Neighbour[0], layer + face.Neighbour[1], z + face.Neighbour[2]);
                if (kind != FaceKindCount)
                    AddFace(strip.Lists[kind][static_cast<std::size_t>(f)].Vertices, face, x, layer, z, colour);
            }
        }
    }
    for (auto& kind : strip.Lists)
        for (FaceArray& list : kind)
            list.ZStart[WorldDepth] = static_cast<int>(list.Vertices.size());

    static std::vector<Vertex> all;
    all.clear();
    for (auto& kind : strip.Lists)
        for (FaceArray& list : kind) {
            list.Offset = static_cast<int>(all.size());
            all.insert(all.end(), list.Vertices.begin(), list.Vertices.end());
        }
    if (strip.Buffer == 0)
        glGenBuffers(1, &strip.Buffer);
    glBindBuffer(GL_ARRAY_BUFFER, strip.Buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Vertex)), all.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    strip.Built = true;
}

// Rebuilds the strips of the cells the world changed since the last build
// (its record of changes) and those up to two strips away: a neighbour's
// faces depend on whether a cell is drawn, and the next one's on whether its
// neighbour is sealed.
void RebuildChangedStrips()
{
    RebuiltStrips = 0;
    const WorldRegion changed = TakeWorldChanges();
    for (int x = 0; x < WorldWidth; ++x) {
        const bool near = !changed.IsEmpty() && x >= changed.MinX - 2 && x <= changed.MaxX + 2;
        if (near || !Strips[static_cast<std::size_t>(x)].Built) {
            BuildStrip(x);
            ++RebuiltStrips;
        }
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

// Whether the faces towards sealed blocks can be left out: the eye is above
// the world and inside the drawn columns (beyond the grid's own edges there
// are no cells, so a window reaching past an edge reaches to infinity).
bool EyeSeesOnlyOpenFaces(const IndexRange& xs, const IndexRange& zs)
{
    const Vec3& eye = SceneCamera.Eye;
    return eye.y > 1.0f && (xs.First == 0 || eye.x > static_cast<float>(xs.First)) &&
           (xs.Last == WorldWidth - 1 || eye.x < static_cast<float>(xs.Last + 1)) &&
           (zs.First == 0 || eye.z > static_cast<float>(zs.First)) &&
           (zs.Last == WorldDepth - 1 || eye.z < static_cast<float>(zs.Last + 1));
}

// Back-face culling ahead of OpenGL: a face can only be front-facing when
// the eye lies in front of its plane. Faces within FacingMargin of that are
// left to OpenGL, which culls exactly as it does for the reference.
constexpr double FacingMargin = 0.001;

bool InFrontOfPlane(double eye, double plane, bool facesPositive)
{
    return facesPositive ? eye > plane - FacingMargin : eye < plane + FacingMargin;
}

// The columns z in [range.First, range.Last] whose face number face can
// face the eye.
IndexRange FacingColumns(int face, IndexRange range)
{
    const double eyeZ = static_cast<double>(SceneCamera.Eye.z);
    if (face == PlusZ)  // plane z + 1
        range.Last = std::min(range.Last, static_cast<int>(std::ceil(eyeZ - 1.0 + FacingMargin)) - 1);
    if (face == MinusZ)  // plane z
        range.First = std::max(range.First, static_cast<int>(std::floor(eyeZ - FacingMargin)) + 1);
    return range;
}

// Whether face number face of strip x can face the eye at all.
bool StripFaceCanFaceEye(int face, int x)
{
    const Vec3& eye = SceneCamera.Eye;
    switch (face) {
    case PlusX: return InFrontOfPlane(eye.x, x + 1.0, true);
    case MinusX: return InFrontOfPlane(eye.x, x, false);
    case PlusY: return InFrontOfPlane(eye.y, 1.0 - WorldLayers, true);  // the lowest top face
    case MinusY: return InFrontOfPlane(eye.y, 0.0, false);              // the highest bottom face
    default: return true;
    }
}

// The vertex runs of one strip to draw, handed to OpenGL in one call.
struct DrawRuns {
    std::vector<GLint> Firsts;
    std::vector<GLsizei> Counts;
};

void AddColumns(DrawRuns& runs, const FaceArray& list, IndexRange columns)
{
    if (columns.First > columns.Last)
        return;
    const int first = list.ZStart[static_cast<std::size_t>(columns.First)];
    const int count = list.ZStart[static_cast<std::size_t>(columns.Last) + 1] - first;
    if (count == 0)
        return;
    runs.Firsts.push_back(list.Offset + first);
    runs.Counts.push_back(count);
    DrawnQuads += count / 4;
}

// The six planes of the view volume in world coordinates (a x + b y + c z
// + d >= 0 inside), from the projection times the camera's model-view.
struct ViewVolume {
    double Planes[6][4] = {};
};

ViewVolume CurrentViewVolume()
{
    GLdouble projection[16] = {};
    GLdouble modelView[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // Column-major: m[column * 4 + row]; rows of projection times model-view.
    double rows[4][4] = {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                rows[row][column] += projection[k * 4 + row] * modelView[column * 4 + k];
    ViewVolume volume;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            double* plane = volume.Planes[axis * 2 + side];
            const double sign = side == 0 ? 1.0 : -1.0;
            for (int i = 0; i < 4; ++i)
                plane[i] = rows[3][i] + sign * rows[axis][i];
            const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            if (length > 0.0)
                for (int i = 0; i < 4; ++i)
                    plane[i] /= length;
        }
    return volume;
}

// Whether column (x, z), from the bottom of the world to its top, may reach
// into the view volume: it is left out only when wholly outside one plane,
// by more than a margin that dwarfs any rounding. What is left out would
// have been clipped away entirely.
bool ColumnMayBeSeen(const ViewVolume& volume, int x, int z)
{
    constexpr double Margin = 0.01;
    for (const auto& plane : volume.Planes) {
        const double px = plane[0] >= 0.0 ? x + 1.0 : x;
        const double py = plane[1] >= 0.0 ? 1.0 : 1.0 - WorldLayers;
        const double pz = plane[2] >= 0.0 ? z + 1.0 : z;
        if (plane[0] * px + plane[1] * py + plane[2] * pz + plane[3] < -Margin)
            return false;
    }
    return true;
}

// The columns of strip x within zs that may be seen. Each plane keeps a
// run of z, so together they keep one run.
IndexRange SeenColumns(const ViewVolume& volume, int x, const IndexRange& zs)
{
    IndexRange seen;
    seen.First = zs.Last + 1;
    seen.Last = zs.First - 1;
    for (int z = zs.First; z <= zs.Last; ++z)
        if (ColumnMayBeSeen(volume, x, z)) {
            seen.First = std::min(seen.First, z);
            seen.Last = z;
        }
    return seen;
}

void DrawStrip(int x, const IndexRange& xs, const IndexRange& windowZs, const ViewVolume& volume,
               bool sealedFacesHidden)
{
    const IndexRange zs = SeenColumns(volume, x, windowZs);
    if (zs.First > zs.Last)
        return;
    const Strip& strip = Strips[static_cast<std::size_t>(x)];
    static DrawRuns runs;
    runs.Firsts.clear();
    runs.Counts.clear();
    for (int face = 0; face < FaceCount; ++face) {
        if (!StripFaceCanFaceEye(face, x))
            continue;
        const std::size_t f = static_cast<std::size_t>(face);
        const IndexRange columns = FacingColumns(face, zs);
        AddColumns(runs, strip.Lists[OpenFaces][f], columns);
        if (!sealedFacesHidden)
            AddColumns(runs, strip.Lists[SealedFaces][f], columns);
        // Shared faces towards a neighbour outside the window.
        const bool edge = (face == PlusZ) || (face == MinusZ) || (face == PlusX && x == xs.Last) ||
                          (face == MinusX && x == xs.First);
        if (!edge)
            continue;
        IndexRange edgeColumns = columns;
        if (face == PlusZ)
            edgeColumns.First = windowZs.Last;
        if (face == MinusZ)
            edgeColumns.Last = windowZs.First;
        AddColumns(runs, strip.Lists[SharedFaces][f], edgeColumns);
    }
    if (runs.Firsts.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, strip.Buffer);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, X)));
    glNormalPointer(GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, NX)));
    glColorPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, R)));
    glMultiDrawArrays(GL_QUADS, runs.Firsts.data(), runs.Counts.data(), static_cast<GLsizei>(runs.Firsts.size()));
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

    const bool sealedFacesHidden = EyeSeesOnlyOpenFaces(xs, zs);
    const ViewVolume volume = CurrentViewVolume();
    for (int x = xs.First; x <= xs.Last; ++x)
        DrawStrip(x, xs, zs, volume, sealedFacesHidden);

    // SFML's 2-D drawing passes its own arrays from memory and sets only the
    // ones it uses: leave no buffer bound and no array enabled.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
}

void ForgetWorldGeometry()
{
    for (Strip& strip : Strips)
        strip.Built = false;
}

int LastRebuiltStrips() { return RebuiltStrips; }
int LastDrawnQuads() { return DrawnQuads; }
