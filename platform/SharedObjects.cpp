/*
 * Defines the objects shared for the whole run and their paired setup and teardown. Sounds close
 * in the reverse of their opening order, with the device last. The button textures are created
 * only while null and are nulled after deletion, so either call may repeat.
 */
#include "platform/SharedObjects.h"


namespace {
// GameInput points here, so it is never null, even before start-up.
InputState WindowInput;
}

sf::RenderWindow* MainWindow = nullptr;
InputState* const GameInput = &WindowInput;
std::vector<char> GameFontBytes;  // defined first: destroyed after GameFont
sf::Font GameFont;
AudioDevice SoundDevice;
Sound Explosion1Sound;
Sound Explosion2Sound;
Sound ShootSound;
Sound SelectSound;
sf::Texture* ButtonHoverImage = nullptr;
sf::Texture* ButtonIdleImage = nullptr;

void OpenSounds()
{
    SoundDevice.Open();
    Explosion1Sound.Open(SoundDevice, "sounds//explosion1.wav");
    Explosion2Sound.Open(SoundDevice, "sounds//explosion2.wav");
    ShootSound.Open(SoundDevice, "sounds//shoot.wav");
    SelectSound.Open(SoundDevice, "sounds//select.wav");
}

void CloseSounds()
{
    SelectSound.Close();
    ShootSound.Close();
    Explosion2Sound.Close();
    Explosion1Sound.Close();
    SoundDevice.Close();
}

void CreateButtonImages()
{
    if (!ButtonHoverImage)
        ButtonHoverImage = new sf::Texture;
    if (!ButtonIdleImage)
        ButtonIdleImage = new sf::Texture;
}

void DestroyButtonImages()
{
    delete ButtonIdleImage;
    ButtonIdleImage = nullptr;
    delete ButtonHoverImage;
    ButtonHoverImage = nullptr;
}
