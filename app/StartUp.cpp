#include "app/StartUp.h"

#include "app/DataLoaders.h"
#include "app/SharedObjects.h"
#include "match/Camera.h"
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
