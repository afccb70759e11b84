#include "combat/Figure.h"

#include "combat/Bullet.h"
#include "combat/Craters.h"
#include "platform/BoxFaces.h"
#include "platform/Camera.h"
#include "platform/SharedObjects.h"
#include "platform/SoundCues.h"
#include "world/WorldGrids.h"

#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <sstream>

namespace {

constexpr float WorldEdge = 99.0f;
constexpr GLfloat FigureColour[] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat ShadowedFigureColour[] = {0.5f, 0.0f, 0.0f, 1.0f};

// A walk start index from a coordinate that may lie far outside the grid: any
// value past 1000 examines no cell either way, and the cap keeps the
// conversion to int defined.
int WalkStart(float coordinate)
{
    return static_cast<int>(std::min(coordinate, 1000.0f));
}

}  // namespace

float ClampToWorld(float coordinate)
{
    if (coordinate < 0.0f)
        return 0.0f;
    if (coordinate > WorldEdge)
        return WorldEdge;
    return coordinate;
}

float GroundHeight(float x, float z)
{
    // x and z are clamped to 0..99 by the caller, so the column is inside.
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(z);
    float height = 1.0f;
    for (int layer = 0; layer < WorldLayers && BlockGrid[column][layer][row] <= 0; ++layer)
        height = static_cast<float>(-layer);
    return height;
}

void BlastCrater(float x, float y, float z, int owner)
{
    BlowCrater(CraterCentreIndex(x), CraterCentreIndex(-(y + BlastLift)),
               CraterCentreIndex(z), BlastRadius);
    PlayCue(Explosion2Sound, owner);
}

bool FigureShadowed(float x, float y, float z)
{
    // A negative x or z starts the walk at column or row -1 or below.
    if (x < 0.0f || z < 0.0f)
        return false;
    const int column = WalkStart(x);
    const int row = WalkStart(z);
    const int layer = WalkStart(std::max(1.0f - y, -1.0f));  // the block under the feet
    for (int i = 1;; ++i) {
        const int cx = column - i;
        const int cj = layer - i;
        const int cz = row - i;
        if (cx < 0 || cj < 0 || cz < 0 || cx >= WorldWidth || cj >= WorldLayers || cz >= WorldDepth)
            return false;
        if (BlockGrid[cx][cj][cz] != 0)
            return true;
    }
}

void DrawFigureBox(float x, float y, float z, bool shadowed)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyCamera();
    glTranslatef(x, y, z);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, shadowed ? ShadowedFigureColour : FigureColour);
    DrawBox(FigureWidth, FigureHeight, FigureDepth);
}

void DrawAllBullets()
{
    for (const Bullet* bullet : BulletList)
        DrawBullet(*bullet);
}

std::string HealthText(float health)
{
    std::ostringstream text;
    text << health;
    return text.str();
}
