#include "platform/Camera.h"

#include "platform/GameWindow.h"
#include "platform/PictureArea.h"
#include "platform/SharedObjects.h"

#include <SFML/OpenGL.hpp>
#include <GL/glu.h>

Camera SceneCamera;

namespace {

constexpr GLfloat LightAmbient[] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr GLfloat LightDiffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
// Given while the model-view matrix is the identity: a head-light at the eye.
constexpr GLfloat LightPosition[] = {0.0f, 0.0f, 0.0f, 1.0f};

constexpr float EyeOffset = 10.0f;  // eye sits +10 x, +10 z from the focus
constexpr float EyeHeight = 30.0f;
constexpr float ScrollSpeed = 10.0f;  // units per second
constexpr double ScrollHigh = 0.6;
constexpr double ScrollLow = 0.4;

}  // namespace

void SetupSceneState(unsigned width, unsigned height)
{
    glEnable(GL_CULL_FACE);
    glClearDepth(1.0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glLightfv(GL_LIGHT1, GL_AMBIENT, LightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, LightDiffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, LightPosition);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 1000.0);
}

void SetupScene()
{
    // The scene is drawn into the picture (platform/PictureArea.h), of the
    // picture's shape whatever the window's.
    SetupSceneState(PictureWidth, PictureHeight);

    // 2-D drawing is wrapped in pushGLStates/popGLStates by its callers
    // (DrawOverlay), which keeps this 3-D state intact.
    SetCursorPosition(PictureWidth / 2, PictureHeight / 2);
}

void ClearScene() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

void ApplyCamera()
{
    const Camera& c = SceneCamera;
    gluLookAt(c.Eye.x, c.Eye.y, c.Eye.z, c.Centre.x, c.Centre.y, c.Centre.z, c.Up.x, c.Up.y, c.Up.z);
}

void UpdateCamera(Camera& camera, float frameSeconds, bool pointerScrolls)
{
    camera.Centre = Vec3{camera.FocusX, 0.0f, camera.FocusZ};
    camera.Eye = Vec3{camera.FocusX + EyeOffset, EyeHeight, camera.FocusZ + EyeOffset};
    if (!pointerScrolls)
        return;
    const float step = ScrollSpeed * frameSeconds;

    // Each test reads the mouse afresh; strict, in double. The bands are the
    // picture's, in which the pointer is given, whatever the window's size.
    if (static_cast<double>(GameInput->GetMouseX()) > ScrollHigh * PictureWidth) {
        camera.FocusX += step;
        camera.FocusZ -= step;
    }
    if (static_cast<double>(GameInput->GetMouseX()) < ScrollLow * PictureWidth) {
        camera.FocusX -= step;
        camera.FocusZ += step;
    }
    if (static_cast<double>(GameInput->GetMouseY()) > ScrollHigh * PictureHeight) {
        camera.FocusX += step;
        camera.FocusZ += step;
    }
    if (static_cast<double>(GameInput->GetMouseY()) < ScrollLow * PictureHeight) {
        camera.FocusX -= step;
        camera.FocusZ -= step;
    }
}
