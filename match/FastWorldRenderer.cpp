#include "match/FastWorldRenderer.h"

#include "match/WorldRenderer.h"
#include "platform/Camera.h"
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
#include <cstdint>
#include <vector>

namespace {

// One corner of a face. Corners lie on whole numbers well inside a short's
// range and normals are axis directions, so both are exact in these types;
// the colour stays a float, exactly the diffuse material DrawCube sets.
struct Vertex {
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    GLshort X = 0;
    GLshort Y = 0;
    GLshort Z = 0;
    GLbyte NX = 0;  // signed normalised: 127 is 1.0
    GLbyte NY = 0;
    GLbyte NZ = 0;
    GLbyte Unused = 0;
};
static_assert(sizeof(Vertex) == 24, "a vertex is six words");

// One face of the unit box as DrawBox emits it: its normal and its four
// corners in the same order, so every quad is split into the same triangles
// and lit at the same corners as the reference's.
struct BoxFace {
    int Normal[3];
    int Corners[4][3];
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
// Faces towards a drawable block are hidden while both are drawn. Only where
// the neighbour lies outside the culling window (across the window's edge)
// is such a face seen; those few are gathered per window (EdgeFaces), since
// keeping them in every strip would more than double the strips.
enum FaceKind { OpenFaces, SealedFaces, KeptKinds };
constexpr int FaceCount = 6;
enum BoxFaceNumber { PlusZ, MinusZ, PlusY, MinusY, PlusX, MinusX };

// Where one list of faces lies in its strip's buffer. Its columns are kept
// nearest the eye first (z descending; the eye looks towards -z), so that
// drawn in order the depth test turns away more of the farther ones.
struct FaceList {
    int Offset = 0;  // its first vertex in the buffer
    // From Offset: Bounds[z + 1] is the first vertex of column z, which ends
    // where column z - 1 begins; Bounds[0] is the end of the list.
    std::array<int, WorldDepth + 1> Bounds{};

    // The vertices of columns first to last: [Begin, End).
    int Begin(int last) const { return Bounds[static_cast<std::size_t>(last) + 1]; }
    int End(int first) const { return Bounds[static_cast<std::size_t>(first)]; }
};

// The geometry of one x column plane, every layer and z of one x, in one
// buffer object: its lists one after the other.
struct Strip {
    std::array<std::array<FaceList, FaceCount>, KeptKinds> Lists;
    GLuint Buffer = 0;
    bool Built = false;
};

constexpr float ShadowFactor = 0.5f;

// A software renderer (llvmpipe) rasterises what it was sent only once that
// is flushed, on threads of its own. Flushing after every few strips lets
// them rasterise the first strips while this thread still sends the rest;
// each flush costs about a thousandth of the world pass.
constexpr int StripsPerFlush = 8;

std::array<Strip, WorldWidth> Strips;
int RebuiltStrips = 0;
int DrawnQuads = 0;

bool InGrid(int x, int layer, int z)
{
    return x >= 0 && x < WorldWidth && layer >= 0 && layer < WorldLayers && z >= 0 && z < WorldDepth;
}

// Drawn when in the culling window: solid and exposed.
bool Drawable(int x, int layer, int z)
{
    return InGrid(x, layer, z) && BlockGrid[x][layer][z] != 0 && ExposureGrid[x][layer][z] != 0;
}

// What building one strip asks of its cells and their neighbours, worked
// out once per cell from the grids: whether a cell is drawable, and whether
// it is sealed. Covers strips x - 1 to x + 1 and one cell beyond the grid on
// every side, where nothing is solid (it reads strips x - 2 to x + 2).
class StripNeighbourhood {
public:
    explicit StripNeighbourhood(int x)
    {
        // Rows of z within the grid; the padding around them stays false.
        for (int dx = -2; dx <= 2; ++dx) {
            if (x + dx < 0 || x + dx >= WorldWidth)
                continue;
            for (int layer = 0; layer < WorldLayers; ++layer) {
                const std::int32_t* blocks = BlockGrid[x + dx][layer];
                const std::uint8_t* exposed = ExposureGrid[x + dx][layer];
                std::uint8_t* solids = &Solids[Index(dx, layer, 0)];
                std::uint8_t* drawables = &Drawables[Index(dx, layer, 0)];
                for (int z = 0; z < WorldDepth; ++z) {
                    solids[z] = blocks[z] != 0 ? 1 : 0;
                    drawables[z] = static_cast<std::uint8_t>(solids[z] & (exposed[z] != 0 ? 1 : 0));
                }
            }
        }
        // Bytes of 0 and 1 combined with & and ~ rather than && and !: loops
        // the compiler turns into vector code.
        for (int dx = -1; dx <= 1; ++dx)
            for (int layer = 0; layer < WorldLayers; ++layer) {
                const int first = Index(dx, layer, 0);
                for (int at = first; at < first + WorldDepth; ++at)
                    Sealeds[at] = static_cast<std::uint8_t>(
                        Solids[at] & (Drawables[at] ^ 1u) & Solids[at + PlaneStep] & Solids[at - PlaneStep] &
                        Solids[at + LayerStep] & Solids[at - LayerStep] & Solids[at + 1] & Solids[at - 1]);
            }
    }

    // dx from -1 to 1, layer from -1 to WorldLayers, z from -1 to WorldDepth.
    bool IsDrawable(int dx, int layer, int z) const { return Drawables[Index(dx, layer, z)] != 0; }
    bool IsSealed(int dx, int layer, int z) const { return Sealeds[Index(dx, layer, z)] != 0; }

private:
    static constexpr int Planes = 5;
    static constexpr int Layers = WorldLayers + 2;
    static constexpr int Columns = WorldDepth + 2;

    static constexpr int LayerStep = Columns;
    static constexpr int PlaneStep = Layers * Columns;

    static int Index(int dx, int layer, int z) { return (dx + 2) * PlaneStep + (layer + 1) * LayerStep + z + 1; }

    std::array<std::uint8_t, Planes * Layers * Columns> Solids{};
    std::array<std::uint8_t, Planes * Layers * Columns> Drawables{};
    std::array<std::uint8_t, Planes * Layers * Columns> Sealeds{};
};

// The material of DrawCube for cell (x, layer, z): the tint, halved in shadow.
std::array<float, 3> CellColour(int x, int layer, int z)
{
    const Tint& tint = TintGrid[x][layer][z];
    std::array<float, 3> colour{tint.r, tint.g, tint.b};
    if (ShadowGrid[x][layer][z] != 0)
        for (float& channel : colour)
            channel *= ShadowFactor;
    return colour;
}

void AddFace(std::vector<Vertex>& out, const BoxFace& face, int x, int layer, int z, const std::array<float, 3>& colour)
{
    Vertex v;
    v.R = colour[0];
    v.G = colour[1];
    v.B = colour[2];
    v.NX = static_cast<GLbyte>(127 * face.Normal[0]);
    v.NY = static_cast<GLbyte>(127 * face.Normal[1]);
    v.NZ = static_cast<GLbyte>(127 * face.Normal[2]);
    for (const auto& corner : face.Corners) {
        v.X = static_cast<GLshort>(x + corner[0]);
        v.Y = static_cast<GLshort>(-layer + corner[1]);
        v.Z = static_cast<GLshort>(z + corner[2]);
        out.push_back(v);
    }
}

// The vertices of a strip's lists while it is built, shared by all strips.
using StripVertices = std::array<std::array<std::vector<Vertex>, FaceCount>, KeptKinds>;

void GatherStripFaces(int x, Strip& strip, StripVertices& lists)
{
    const StripNeighbourhood cells(x);
    for (int z = WorldDepth - 1; z >= 0; --z) {
        for (int kind = 0; kind < KeptKinds; ++kind)
            for (int f = 0; f < FaceCount; ++f)
                strip.Lists[kind][f].Bounds[static_cast<std::size_t>(z) + 1] = static_cast<int>(lists[kind][f].size());
        for (int layer = 0; layer < WorldLayers; ++layer) {
            if (!cells.IsDrawable(0, layer, z))
                continue;
            const std::array<float, 3> colour = CellColour(x, layer, z);
            for (int f = 0; f < FaceCount; ++f) {
                const BoxFace& face = BoxFaces[f];
                const int dx = face.Neighbour[0];
                const int nl = layer + face.Neighbour[1];
                const int nz = z + face.Neighbour[2];
                if (cells.IsDrawable(dx, nl, nz))
                    continue;
                const FaceKind kind = cells.IsSealed(dx, nl, nz) ? SealedFaces : OpenFaces;
                AddFace(lists[kind][f], face, x, layer, z, colour);
            }
        }
    }
    for (int kind = 0; kind < KeptKinds; ++kind)
        for (int f = 0; f < FaceCount; ++f)
            strip.Lists[kind][f].Bounds[0] = static_cast<int>(lists[kind][f].size());
}

void BuildStrip(int x)
{
    Strip& strip = Strips[static_cast<std::size_t>(x)];
    static StripVertices lists;
    for (auto& kind : lists)
        for (auto& list : kind)
            list.clear();
    GatherStripFaces(x, strip, lists);

    static std::vector<Vertex> all;
    all.clear();
    for (int kind = 0; kind < KeptKinds; ++kind)
        for (int f = 0; f < FaceCount; ++f) {
            strip.Lists[kind][f].Offset = static_cast<int>(all.size());
            all.insert(all.end(), lists[kind][f].begin(), lists[kind][f].end());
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
// neighbour is sealed. True when any was rebuilt.
bool RebuildChangedStrips()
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
    return RebuiltStrips > 0;
}

// The drawn index range [first, last] along one axis; empty when first > last.
struct IndexRange {
    int First = 0;
    int Last = -1;

    bool operator==(const IndexRange&) const = default;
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

// The faces of drawn blocks towards a drawable block just outside the
// culling window, hidden inside the window but seen across its edges: -x on
// its first strip, +x on its last, and in every strip -z on its first column
// and +z on its last. Drawn by edge, each only when the eye lies in front of
// it (in a match it never does; a match's first frame looks from outside),
// and gathered again only then, after the window moved or the world changed.
class EdgeFaces {
public:
    // The culling window of this frame, and whether the world changed.
    void Follow(const IndexRange& xs, const IndexRange& zs, bool worldChanged)
    {
        if (worldChanged || !(xs == Xs && zs == Zs))
            Stale = true;
        Xs = xs;
        Zs = zs;
    }

    // With the vertex arrays enabled.
    void Draw();

    void Forget() { Stale = true; }

private:
    static constexpr int EdgeCount = 4;
    static constexpr int EdgeFace[EdgeCount] = {MinusX, PlusX, MinusZ, PlusZ};

    struct Run {
        GLint First = 0;
        GLsizei Count = 0;
    };

    void Gather()
    {
        const IndexRange& xs = Xs;
        const IndexRange& zs = Zs;
        static std::vector<Vertex> faces;
        faces.clear();
        for (int edge = 0; edge < EdgeCount; ++edge) {
            Edges[edge].First = static_cast<GLint>(faces.size());
            const int f = EdgeFace[edge];
            if (f == MinusX || f == PlusX) {
                const int x = f == MinusX ? xs.First : xs.Last;
                for (int z = zs.First; z <= zs.Last; ++z)
                    for (int layer = 0; layer < WorldLayers; ++layer)
                        AddIfAcrossEdge(faces, f, x, layer, z);
            } else {
                const int z = f == MinusZ ? zs.First : zs.Last;
                for (int x = xs.First; x <= xs.Last; ++x)
                    for (int layer = 0; layer < WorldLayers; ++layer)
                        AddIfAcrossEdge(faces, f, x, layer, z);
            }
            Edges[edge].Count = static_cast<GLsizei>(faces.size()) - Edges[edge].First;
        }
        if (Buffer == 0)
            glGenBuffers(1, &Buffer);
        glBindBuffer(GL_ARRAY_BUFFER, Buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(faces.size() * sizeof(Vertex)), faces.data(),
                     GL_DYNAMIC_DRAW);
        Stale = false;
    }

    static void AddIfAcrossEdge(std::vector<Vertex>& faces, int f, int x, int layer, int z)
    {
        const BoxFace& face = BoxFaces[f];
        if (Drawable(x, layer, z) && Drawable(x + face.Neighbour[0], layer, z + face.Neighbour[2]))
            AddFace(faces, face, x, layer, z, CellColour(x, layer, z));
    }

    // Whether the eye can see the front of an edge's faces.
    bool EdgeCanFaceEye(int edge) const;

    GLuint Buffer = 0;
    std::array<Run, EdgeCount> Edges{};
    bool Stale = true;
    IndexRange Xs;
    IndexRange Zs;
};

EdgeFaces WindowEdges;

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

// Points the vertex arrays at a buffer of Vertex (bound as GL_ARRAY_BUFFER).
void PointArraysAtBuffer()
{
    glVertexPointer(3, GL_SHORT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, X)));
    glNormalPointer(GL_BYTE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, NX)));
    glColorPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, R)));
}

bool EdgeFaces::EdgeCanFaceEye(int edge) const
{
    const Vec3& eye = SceneCamera.Eye;
    switch (EdgeFace[edge]) {
    case MinusX: return InFrontOfPlane(eye.x, Xs.First, false);
    case PlusX: return InFrontOfPlane(eye.x, Xs.Last + 1.0, true);
    case MinusZ: return InFrontOfPlane(eye.z, Zs.First, false);
    default: return InFrontOfPlane(eye.z, Zs.Last + 1.0, true);
    }
}

void EdgeFaces::Draw()
{
    bool anyInFront = false;
    for (int edge = 0; edge < EdgeCount; ++edge)
        anyInFront = anyInFront || EdgeCanFaceEye(edge);
    if (!anyInFront)
        return;
    if (Stale)
        Gather();
    bool bound = false;
    for (int edge = 0; edge < EdgeCount; ++edge) {
        const Run& run = Edges[static_cast<std::size_t>(edge)];
        if (run.Count == 0 || !EdgeCanFaceEye(edge))
            continue;
        if (!bound) {
            glBindBuffer(GL_ARRAY_BUFFER, Buffer);
            PointArraysAtBuffer();
            bound = true;
        }
        glDrawArrays(GL_QUADS, run.First, run.Count);
        DrawnQuads += run.Count / 4;
    }
}

// The vertex runs of one strip to draw, handed to OpenGL in one call.
struct DrawRuns {
    std::vector<GLint> Firsts;
    std::vector<GLsizei> Counts;
};

void AddColumns(DrawRuns& runs, const FaceList& list, IndexRange columns)
{
    if (columns.First > columns.Last)
        return;
    const int first = list.Begin(columns.Last);
    const int count = list.End(columns.First) - first;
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

void DrawStrip(int x, const IndexRange& windowZs, const ViewVolume& volume, bool sealedFacesHidden)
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
    }
    if (runs.Firsts.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, strip.Buffer);
    PointArraysAtBuffer();
    glMultiDrawArrays(GL_QUADS, runs.Firsts.data(), runs.Counts.data(), static_cast<GLsizei>(runs.Firsts.size()));
}

}  // namespace

void DrawWorldFast()
{
    const bool worldChanged = RebuildChangedStrips();
    DrawnQuads = 0;
    const IndexRange xs = CulledRange(SceneCamera.FocusX, WorldWidth);
    const IndexRange zs = CulledRange(SceneCamera.FocusZ, WorldDepth);
    if (xs.First > xs.Last || zs.First > zs.Last)
        return;
    WindowEdges.Follow(xs, zs, worldChanged);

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
    // Nearest the eye first (it looks towards -x), so that the depth test
    // turns away more of what lies behind.
    for (int x = xs.Last; x >= xs.First; --x) {
        DrawStrip(x, zs, volume, sealedFacesHidden);
        if ((xs.Last - x) % StripsPerFlush == StripsPerFlush - 1)
            glFlush();
    }
    WindowEdges.Draw();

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
    WindowEdges.Forget();
}

int LastRebuiltStrips() { return RebuiltStrips; }
int LastDrawnQuads() { return DrawnQuads; }
