/*
 * Draws an axis-aligned box from (0,0,0) to (w,h,d) in immediate mode as six quads, each given its
 * outward normal and texture coordinates 0..1 on its corners, so the whole texture spans every
 * face.
 */
#include "platform/BoxFaces.h"

#include <SFML/OpenGL.hpp>

void DrawBox(float w, float h, float d)
{
    // GL_QUADS takes vertices four at a time, so each face's four corners must stay together and
    // in winding order; the normal set before a face applies to all four of its vertices.
    glBegin(GL_QUADS);
    // +z
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(0.0f, 0.0f, d);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(w, 0.0f, d);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(w, h, d);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(0.0f, h, d);
    // -z
    glNormal3f(0.0f, 0.0f, -1.0f);
    // Seen from outside, from -z, these corners run counter-clockwise, the reverse of the +z
    // face's order.
    glTexCoord2f(1.0f, 0.0f); glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(0.0f, h, 0.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(w, h, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(w, 0.0f, 0.0f);
    // +y
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(0.0f, h, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(0.0f, h, d);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(w, h, d);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(w, h, 0.0f);
    // -y
    glNormal3f(0.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(w, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(w, 0.0f, d);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(0.0f, 0.0f, d);
    // +x
    glNormal3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(w, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(w, h, 0.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(w, h, d);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(w, 0.0f, d);
    // -x
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(0.0f, 0.0f, d);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(0.0f, h, d);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(0.0f, h, 0.0f);
    glEnd();
}
