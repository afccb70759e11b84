#include "app/StartUp.h"

#include "combat/Bullet.h"
#include "match/Camera.h"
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

void OpenSharedObjects()
{
    CreateMainWindow(StartTitle, false);  // 1; GameInput (2), GameFont (3), the camera (4) are static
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
