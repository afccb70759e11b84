/*
 * Loads a level into the shared world grids and draws them offscreen as a match would. LoadMap
 * copies the level cell by cell, then PrepareLoadedWorld applies the recipe RecipeFor picks and
 * recomputes exposure and shadows. DrawScene reads BlockGrid, ExposureGrid, TintGrid and
 * ShadowGrid, so a map must be loaded first. It returns the colour picture and, when asked,
 * per-pixel distances read back from the depth buffer.
 */
#include "pictures/BlockScene.h"

#include "platform/BoxFaces.h"
#include "platform/Camera.h"
#include "world/DerivedMaps.h"
#include "world/TerrainEdits.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include <GL/glu.h>

#include <vector>

namespace scene {

Eye MatchEye(float focusX, float focusZ)
{
    // For focus (40, 40) the eye sits at (50, 30, 50), looking at (40, 0, 40) on the ground.
    return Eye{focusX + 10.0f, 30.0f, focusZ + 10.0f, focusX, 0.0f, focusZ};
}

const MapRecipe& RecipeFor(const std::string& map)
{
    if (map == "canyon")
        return CanyonRecipe;
    if (map == "ice")
        return IceRecipe;
    // Any name other than canyon or ice, misspellings included, falls back to the island recipe.
    return IslandRecipe;
}

void PrepareLoadedWorld(const MapRecipe& recipe)
{
    if (recipe.Flooded)
        FloodFrom(recipe.FloodLayer);
    for (const MaterialTint& tint : recipe.Tints)
        TintMaterial(tint.Slot, tint.R, tint.G, tint.B);
    // Exposure and shadows are recomputed last, after any flooding and tinting has been applied.
    UpdateExposure();
    UpdateShadows();
}

void LoadMap(const levels::Level& level, const std::string& map)
{
    // Every cell in the grid ranges is then overwritten from the level, so no block of an earlier
    // map survives.
    AllocateWorldGrids();
    for (int x = 0; x < WorldWidth; ++x)
        for (int layer = 0; layer < WorldLayers; ++layer)
            for (int z = 0; z < WorldDepth; ++z)
                BlockGrid[x][layer][z] = level.Get(x, layer, z);
    PrepareLoadedWorld(RecipeFor(map));
}

sf::Image DrawScene(const Eye& eye, unsigned width, unsigned height, bool cullAroundFocus, float focusX,
                    float focusZ, std::vector<float>* distance)
{
    sf::RenderTexture target;
    sf::ContextSettings settings;
    // A depth buffer is requested so blocks hide each other and the depth can be read back below.
    settings.depthBits = 24;
    target.create(width, height, settings);
    target.setActive(true);
    // The light's position is taken through the model-view matrix: the
    // identity, as in the game's freshly created context.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    SetupSceneState(width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int x = 0; x < WorldWidth; ++x) {
        // The window is open and lopsided: with focus x = 50 only columns 11 to 79 are drawn; z
        // uses the same window.
        if (cullAroundFocus && !(focusX - 60.0 < x && x < focusX + 30.0))
            continue;
        for (int z = 0; z < WorldDepth; ++z) {
            if (cullAroundFocus && !(focusZ - 60.0 < z && z < focusZ + 30.0))
                continue;
            for (int layer = 0; layer < WorldLayers; ++layer) {
                // Empty cells and blocks not marked exposed are skipped; shadowed ones are drawn
                // at half brightness.
                if (BlockGrid[x][layer][z] == 0 || ExposureGrid[x][layer][z] == 0)
                    continue;
                const Tint& tint = TintGrid[x][layer][z];
                const float shade = ShadowGrid[x][layer][z] ? 0.5f : 1.0f;
                const GLfloat colour[4] = {tint.r * shade, tint.g * shade, tint.b * shade, 1.0f};
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                // The view is rebuilt for each block before its translation; layers go downward,
                // so layer 3 sits at y = -3.
                gluLookAt(eye.X, eye.Y, eye.Z, eye.LookX, eye.LookY, eye.LookZ, 0.0, 1.0, 0.0);
                glTranslatef(static_cast<float>(x), static_cast<float>(-layer), static_cast<float>(z));
                glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
                DrawBox(1.0f, 1.0f, 1.0f);
            }
        }
    }
    glFinish();
    sf::Image picture;
    picture.create(width, height);
    std::vector<GLubyte> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // OpenGL's rows run bottom-up; the picture's run top-down.
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const GLubyte* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            picture.setPixel(x, y, sf::Color(p[0], p[1], p[2], p[3]));
        }
    if (distance) {
        std::vector<GLfloat> depth(static_cast<size_t>(width) * height);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_DEPTH_COMPONENT, GL_FLOAT,
                     depth.data());
        // Pixels where nothing was drawn keep depth 1 and so stay at 1e9.
        distance->assign(depth.size(), 1e9f);
        // Undo the perspective depth of near 1, far 1000.
        const float nearPlane = 1.0f;
        const float farPlane = 1000.0f;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                const float d = depth[static_cast<size_t>(height - 1 - y) * width + x];
                if (d >= 1.0f)
                    continue;
                // Window depth goes to normalised device depth and then to world units: d = 0
                // gives ndc = -1 and distance 1, the near plane; d near 1 approaches 1000.
                const float ndc = 2.0f * d - 1.0f;
                (*distance)[static_cast<size_t>(y) * width + x] =
                    2.0f * nearPlane * farPlane / (farPlane + nearPlane - ndc * (farPlane - nearPlane));
            }
    }
    target.setActive(false);
    return picture;
}

}  // namespace scene
