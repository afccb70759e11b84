// What the entry point sets before the first screen. Runs on OpenAL Soft's
// null backend (ALSOFT_DRIVERS=null, set by CTest).
#include "app/StartUp.h"
#include "platform/SharedObjects.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(StartUp, TheFourSoundsGetTheirOwnVolumes)
{
    OpenSounds();
    const struct {
        const char* Name;
        const Sound& Effect;
        float Volume;
    } sounds[] = {
        {"shoot", ShootSound, 0.2f},
        {"explosion2 (a blast)", Explosion2Sound, 0.5f},
        {"explosion1 (a bullet strikes)", Explosion1Sound, 0.3f},
        {"select", SelectSound, 0.5f},
    };
    for (const auto& sound : sounds)
        ASSERT_FALSE(sound.Effect.IsEmpty()) << sound.Name << ": the device or its file did not open";
    SetSoundVolumes();
    for (const auto& sound : sounds)
        EXPECT_FLOAT_EQ(sound.Effect.Volume(), sound.Volume) << sound.Name;
    CloseSounds();
}
