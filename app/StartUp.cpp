#include "app/StartUp.h"

#include "combat/Bullet.h"
#include "platform/Camera.h"
#include "platform/DataLoaders.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"
#include "world/WorldGrids.h"

void SetSoundVolumes()
{
    ShootSound.SetVolume(0.2f);
    Explosion2Sound.SetVolume(0.5f);
    Explosion1Sound.SetVolume(0.3f);
    SelectSound.SetVolume(0.5f);
}

void StartUp()
{
    SetupScene();
    // A missing or refused font is reported in one line; text then draws nothing.
    LoadFont(GameFont, GameFontBytes, "FreeSansBold.ttf");
    AllocateWorldGrids();
}

namespace {

// The window's icon, the menu entry's picture at 64 pixels, given to every
// window the game creates. A missing icon is one line; the windows then
// have the desktop's default.
void LoadWindowIcon()
{
    sf::Image icon;
    if (!LoadPictureImage(icon, "images//icon.png"))
        return;
    const sf::Uint8* pixels = icon.getPixelsPtr();
    const std::size_t count = static_cast<std::size_t>(icon.getSize().x) * icon.getSize().y * 4u;
    SetWindowIcon(std::vector<sf::Uint8>(pixels, pixels + count), icon.getSize().x, icon.getSize().y);
}

}  // namespace

void OpenSharedObjects()
{
    LoadWindowIcon();
    CreateMainWindow(StartTitle);  // 1; GameInput (2), GameFont (3), the camera (4) are static
    OpenSounds();                         // 5 to 9
    // 10: BulletList is static and starts empty.
    CreateButtonImages();                 // 11, 12
}

void CloseSharedObjects()
{
    DestroyButtonImages();
    ClearBullets();
    CloseSounds();
    GameFont = sf::Font();  // drops the font's glyph textures while the context exists
    GameFontBytes = std::vector<char>();
    DestroyMainWindow();
}
