#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

// Without a window the scroll thresholds are those of 800 x 600: the mouse
// scrolls right of x = 480, left of 320, below y = 360, above 240.
struct ScrollCase {
    const char* name;
    int mouseX;
    int mouseY;
    float seconds;
    float focusX;  // after one update from focus (5, 7)
    float focusZ;
    bool playerThere = true;  // the window has the keyboard and the pointer
};

TEST(UpdateCamera, ScrollsByTheMousePosition)
{
    const ScrollCase cases[] = {
        {"dead band", 400, 300, 0.5f, 5.0f, 7.0f},
        {"exactly 0.6 of width", 480, 300, 0.5f, 5.0f, 7.0f},
        {"exactly 0.4 of width", 320, 300, 0.5f, 5.0f, 7.0f},
        {"exactly 0.6 of height", 400, 360, 0.5f, 5.0f, 7.0f},
        {"exactly 0.4 of height", 400, 240, 0.5f, 5.0f, 7.0f},
        {"right edge", 481, 300, 0.5f, 10.0f, 2.0f},
        {"left edge", 319, 300, 0.5f, 0.0f, 12.0f},
        {"bottom edge", 400, 361, 0.5f, 10.0f, 12.0f},
        {"top edge", 400, 239, 0.5f, 0.0f, 2.0f},
        {"bottom right corner", 799, 599, 0.5f, 15.0f, 7.0f},
        {"top right corner", 799, 0, 0.5f, 5.0f, -3.0f},
        {"top left corner", 0, 0, 0.5f, -5.0f, 7.0f},
        {"frame time 0", 0, 0, 0.0f, 5.0f, 7.0f},
        // Away from the window the pointer last seen at an edge scrolls nothing.
        {"right edge, player away", 799, 300, 0.5f, 5.0f, 7.0f, false},
        {"top left corner, player away", 0, 0, 0.5f, 5.0f, 7.0f, false},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.FocusX = 5.0f;
        camera.FocusZ = 7.0f;
        GameInput->SetMousePosition(c.mouseX, c.mouseY);
        UpdateCamera(camera, c.seconds, c.playerThere);
        EXPECT_FLOAT_EQ(camera.FocusX, c.focusX);
        EXPECT_FLOAT_EQ(camera.FocusZ, c.focusZ);
        // Eye and centre show the focus as it was before the scroll.
        EXPECT_FLOAT_EQ(camera.Centre.x, 5.0f);
        EXPECT_FLOAT_EQ(camera.Centre.y, 0.0f);
        EXPECT_FLOAT_EQ(camera.Centre.z, 7.0f);
        EXPECT_FLOAT_EQ(camera.Eye.x, 15.0f);
        EXPECT_FLOAT_EQ(camera.Eye.y, 30.0f);
        EXPECT_FLOAT_EQ(camera.Eye.z, 17.0f);
        EXPECT_FLOAT_EQ(camera.Up.y, 1.0f);
    }
}

TEST(Camera, Defaults)
{
    const Camera c;
    EXPECT_EQ(c.Eye.x, 10.0f);
    EXPECT_EQ(c.Eye.y, 0.0f);
    EXPECT_EQ(c.Eye.z, 0.0f);
    EXPECT_EQ(c.Centre.x, 0.0f);
    EXPECT_EQ(c.Up.x, 0.0f);
    EXPECT_EQ(c.Up.y, 1.0f);
    EXPECT_EQ(c.Up.z, 0.0f);
    EXPECT_EQ(c.FocusX, 0.0f);
    EXPECT_EQ(c.FocusZ, 0.0f);
}

TEST(SetupScene, LeavesTheSceneState)
{
    OpenTestWindow();
    GameInput->SetMousePosition(0, 0);
    // The light's position is taken through the model-view matrix, which is
    // the identity in the fresh context SetupScene is made for; tests that
    // ran before in this process may have left a camera there.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupScene();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));

    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_PROJECTION);
    glGetIntegerv(GL_DEPTH_BITS, &value);
    EXPECT_GE(value, 24);

    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
    GLfloat light[4] = {};
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, light);
    EXPECT_FLOAT_EQ(light[0], 0.5f);
    EXPECT_FLOAT_EQ(light[3], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, light);
    EXPECT_FLOAT_EQ(light[1], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, light);
    EXPECT_FLOAT_EQ(light[2], 0.0f);
    EXPECT_FLOAT_EQ(light[3], 1.0f);

    // gluPerspective(60, 800/600, 1, 1000): m[5] = cot(30 degrees).
    GLfloat m[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[5], 1.7320508f, 1e-5f);
    EXPECT_NEAR(m[0], 1.7320508f * 600.0f / 800.0f, 1e-5f);
    EXPECT_NEAR(m[10], -1001.0f / 999.0f, 1e-5f);

    EXPECT_EQ(GameInput->GetMouseX(), 400);
    EXPECT_EQ(GameInput->GetMouseY(), 300);
}
