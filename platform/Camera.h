// The one camera of the 3-D scene and the fixed OpenGL state it is seen with.
// SceneCamera is written by the match start, UpdateCamera and the living
// player's update (its focus); every 3-D drawing operation reads it through
// ApplyCamera.
#pragma once

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vec3&) const = default;
};

struct Camera {
    Vec3 Eye{10.0f, 0.0f, 0.0f};
    Vec3 Centre{0.0f, 0.0f, 0.0f};
    Vec3 Up{0.0f, 1.0f, 0.0f};
    float FocusX = 0.0f;  // ground point the camera follows
    float FocusZ = 0.0f;
    bool operator==(const Camera&) const = default;
};

extern Camera SceneCamera;

// Puts OpenGL into the 3-D state every drawing operation relies on (culling,
// depth, one head-light, 60-degree perspective of the picture's 4:3 shape,
// which the window shows stretched or whole) and moves the cursor to the
// picture's centre. Needs MainWindow's context active.
void SetupScene();

// The OpenGL part of SetupScene for a drawing surface of this size (the
// window, or an offscreen target): culling, depth, the head-light and the
// projection. Leaves the matrix mode at GL_PROJECTION.
void SetupSceneState(unsigned width, unsigned height);

// Clears the picture to black and the depth (and the unused stencil) for a
// new frame. The window's depth and stencil share one buffer; clearing both
// lets a software renderer write it whole instead of keeping the stencil
// bits of every pixel, which costs it more than half a millisecond a frame.
void ClearScene();

// Multiplies the current matrix by SceneCamera's look-at.
void ApplyCamera();

// Places the eye above and beside the focus, then scrolls the focus while the
// mouse is outside the middle band (0.4..0.6) of the picture on either axis,
// and only while `pointerScrolls`: a match passes whether the player is at
// the window (match/WindowPresence.h).
void UpdateCamera(Camera& camera, float frameSeconds, bool pointerScrolls);
