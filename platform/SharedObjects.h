// The objects every screen shares, for the whole run: the window, its input
// state, the font, the audio device with the four sound effects, and the two
// button pictures. BulletList, the tenth of them, lives with the bullets.
//
// The window and the button pictures hold OpenGL resources, and SFML opens the
// display as soon as one is constructed; so they are made at start-up, not
// at static initialisation, and a test program that links the game opens a
// window only when a test asks for one.
#pragma once

#include "platform/Audio.h"
#include "platform/InputState.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <vector>

extern sf::RenderWindow* MainWindow;  // null until opened
extern InputState* const GameInput;    // valid for the whole run
extern sf::Font GameFont;
extern std::vector<char> GameFontBytes;  // the font file's bytes, which GameFont reads glyphs from
extern AudioDevice SoundDevice;
extern Sound Explosion1Sound;  // a bullet strikes the terrain
extern Sound Explosion2Sound;  // a blast
extern Sound ShootSound;       // a shot
extern Sound SelectSound;      // a menu button is pressed
extern sf::Texture* ButtonHoverImage;  // null until opened
extern sf::Texture* ButtonIdleImage;

constexpr const char* StartTitle = "Brimolund";

// Opens the audio device and the four sounds from their files (no window).
void OpenSounds();
void CloseSounds();

// Creates the button pictures (empty) once a window or context exists.
void CreateButtonImages();
void DestroyButtonImages();
