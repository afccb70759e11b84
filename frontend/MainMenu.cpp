#include "frontend/MainMenu.h"

#include "frontend/AboutPage.h"
#include "frontend/Instructions.h"
#include "frontend/MapSelect.h"
#include "frontend/ScreenFrame.h"
#include "platform/ScreenRedraw.h"
#include "platform/DataLoaders.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

namespace {

// Loads "images//buttons.png" and "images//buttonu.png" into the pictures
// that every button of every screen shows.
bool LoadButtonPictures()
{
    CreateButtonImages();
    // Results not tested, as for every picture of the menus.
    LoadPicture(*ButtonHoverImage, "images//buttons.png");
    LoadPicture(*ButtonIdleImage, "images//buttonu.png");
    return true;
}

}  // namespace

MainMenuScreen::MainMenuScreen()
    : Background(LoadScreenPicture("images//menuback.png")),
      ButtonPicturesLoaded(LoadButtonPictures()),
      Instructions(251.0f, 300.0f, "Instructions"),
      PlayGame(251.0f, 400.0f, "Play Game"),
      About(501.0f, 553.0f, "About"),
      BackgroundSprite(Background)
{
}

void MainMenuScreen::Draw()
{
    MakeWindowCurrent();
    DrawBackground(BackgroundSprite);
    About.UpdateAndDraw();
    PlayGame.UpdateAndDraw();
    Instructions.UpdateAndDraw();
}

void RunMainMenu()
{
    MainMenuScreen screen;
    AboutPageOpener about;
    ScreenRedraw redraw;
    // Each pass: events; unless the screen is still (ScreenRedraw), drawing,
    // present, then the pressed button's screen, which the menu waits for.
    // The rectangles do not overlap, so at most one action is taken a pass.
    // "About" is the exception to the buttons' rule that a held button acts
    // in every pass: the page opens once per press, in the background, and
    // the menu never waits for it; finished openers are reaped in every pass.
    while (MainWindowOpen()) {
        if (!redraw.Due(HandleScreenEvents())) {
            about.Reap();
            WaitFrame();
            continue;
        }
        screen.Draw();
        PresentFrame();
        if (screen.Instructions.Pressed) {
            RunInstructions();
            redraw.Invalidate();
        }
        about.Update(screen.About.Pressed);
        if (screen.PlayGame.Pressed) {
            RunMapSelect();
            redraw.Invalidate();
        }
    }
}
