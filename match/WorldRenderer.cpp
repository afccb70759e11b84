/*
 * Draws the world one block at a time. DrawWorld walks the grids inside the culling window around
 * the camera focus. For each solid, exposed block it calls DrawCube, which resets the model-view
 * matrix to the camera, moves to the block and draws a box in the block's tint.
 */
#include "match/WorldRenderer.h"

#include "platform/BoxFaces.h"
#include "platform/Camera.h"
#include "world/WorldGrids.h"

#include <SFML/OpenGL.hpp>

unsigned int CubeTexture = 0;

namespace {

constexpr double CullBehind = 60.0;  // towards -x and -z, where the camera looks
constexpr double CullAhead = 30.0;   // towards +x and +z, behind the camera
constexpr float ShadowFactor = 0.5f;

}  // namespace

void DrawCube(float x, float y, float z, float size, float red, float green, float blue, bool shadowed)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyCamera();
    glTranslatef(x, y, z);
    glBindTexture(GL_TEXTURE_2D, CubeTexture);

    GLfloat colour[4] = {red, green, blue, 1.0f};
    // Shadow scales only the colour channels: a tint of (0.8, 0.6, 0.4) becomes (0.4, 0.3, 0.2),
    // and alpha stays 1.
    if (shadowed) {
        colour[0] *= ShadowFactor;
        colour[1] *= ShadowFactor;
        colour[2] *= ShadowFactor;
    }
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    DrawBox(size, size, size);
}

bool InCullingWindow(int index, float focus)
{
    // The index goes through float first, as the cube's coordinate does. With focus 100 the
    // indices kept run from 41 to 129.
    const double position = static_cast<double>(static_cast<float>(index));
    return static_cast<double>(focus) - CullBehind < position &&
           position < static_cast<double>(focus) + CullAhead;
}

void DrawWorld()
{
    const float focusX = SceneCamera.FocusX;
    const float focusZ = SceneCamera.FocusZ;
    // The loops stay inside the grid: x < WorldWidth, layer < WorldLayers, z < WorldDepth.
    for (int x = 0; x < WorldWidth; ++x) {
        // Whole x columns outside the window are skipped before any z or layer is visited.
        if (!InCullingWindow(x, focusX))
            continue;
        for (int z = 0; z < WorldDepth; ++z) {
            if (!InCullingWindow(z, focusZ))
                continue;
            for (int layer = 0; layer < WorldLayers; ++layer) {
                if (BlockGrid[x][layer][z] == 0 || ExposureGrid[x][layer][z] == 0)
                    continue;
                const Tint& tint = TintGrid[x][layer][z];
                // A layer becomes a negative y, so deeper layers are drawn lower.
                DrawCube(static_cast<float>(x), static_cast<float>(-layer), static_cast<float>(z), 1.0f,
                         tint.r, tint.g, tint.b, ShadowGrid[x][layer][z] != 0);
            }
        }
    }
}
