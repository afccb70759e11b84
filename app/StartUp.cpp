#include "app/StartUp.h"

#include "app/DataFiles.h"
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
    // A missing font is reported by SFML in its own words; text then draws nothing.
    GameFont.loadFromFile(DataPath("FreeSansBold.ttf"));
    AllocateWorldGrids();
}
