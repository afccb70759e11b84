// The reference world renderer: every solid, exposed block inside the culling
// window around the camera focus, drawn one lit cube at a time in immediate
// mode. It reads the grids and the camera and writes nothing; it is the
// picture every faster renderer of the world must reproduce.
#pragma once

// The texture bound for every block face. 0 carries no image, so faces show
// their lit material colour only; nothing in the game changes it.
extern unsigned int CubeTexture;

// One cube with its minimum corner at (x, y, z) and edge size, lit with the
// diffuse colour (red, green, blue), halved when shadowed. Selects the
// model-view matrix itself, so any matrix mode may be current.
void DrawCube(float x, float y, float z, float size, float red, float green, float blue, bool shadowed);

// Whether column index lies strictly inside the culling window around focus:
// focus - 60 < index < focus + 30, the bounds taken in double precision. The
// window reaches further towards -x and -z, where the camera looks.
bool InCullingWindow(int index, float focus);

// Every block that is solid and exposed, in the culling window around
// SceneCamera's focus, by ascending x, z, then layer (top first).
void DrawWorld();
