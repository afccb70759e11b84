#include "frontend/MapSelect.h"

#include "frontend/MapRecipes.h"
#include "frontend/ScreenFrame.h"
#include "platform/ScreenRedraw.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

MapSelectScreen::MapSelectScreen()
    : Background(LoadScreenPicture("images//menuback2.png")),
      Back(0.0f, 553.0f, "Back"),
      Canyon(251.0f, 100.0f, "Canyon"),
      Ice(251.0f, 200.0f, "Ice"),
      Island(251.0f, 300.0f, "Island"),
      BackgroundSprite(Background)
{
}

void MapSelectScreen::Draw()
{
    MakeWindowCurrent();
    DrawBackground(BackgroundSprite);
    Back.UpdateAndDraw();
    Canyon.UpdateAndDraw();
    Ice.UpdateAndDraw();
    Island.UpdateAndDraw();
}

void RunMapSelect()
{
    MapSelectScreen screen;
    ScreenRedraw redraw;
    // Each pass: events; unless the screen is still (ScreenRedraw), drawing;
    // "Back" leaves before presenting; a chosen map plays its match to the
    // end; present. The button rectangles do not overlap, so at most one map
    // is chosen a pass.
    while (MainWindowOpen()) {
        if (!redraw.Due(HandleScreenEvents())) {
            WaitFrame();
            continue;
        }
        screen.Draw();
        if (screen.Back.Pressed)
            return;
        if (screen.Canyon.Pressed)
            PlayCanyon();
        if (screen.Ice.Pressed)
            PlayIce();
        if (screen.Island.Pressed)
            PlayIsland();
        if (screen.Canyon.Pressed || screen.Ice.Pressed || screen.Island.Pressed)
            redraw.Invalidate();
        PresentFrame();
    }
}
