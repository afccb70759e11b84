#include "frontend/MainMenu.h"

#include "app/DataFiles.h"
#include "app/GameWindow.h"
#include "app/SharedObjects.h"
#include "frontend/AboutPage.h"
#include "frontend/Instructions.h"
#include "frontend/MapSelect.h"
#include "frontend/ScreenFrame.h"

namespace {

// Loads "images//buttons.png" and "images//buttonu.png" into the pictures
// that every button of every screen shows.
bool LoadButtonPictures()
{
    CreateButtonImages();
    // Results not tested, as for every picture of the menus.
    ButtonHoverImage->loadFromFile(DataPath("images//buttons.png"));
    ButtonIdleImage->loadFromFile(DataPath("images//buttonu.png"));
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
    // Each pass: events; drawing; present; then the pressed button's screen
    // or command, which the menu waits for. The rectangles do not overlap,
    // so at most one action is taken a pass.
    while (MainWindowOpen()) {
        HandleScreenEvents();
        screen.Draw();
        PresentFrame();
        if (screen.Instructions.Pressed)
            RunInstructions();
        if (screen.About.Pressed)
            OpenAboutPage();
        if (screen.PlayGame.Pressed)
            RunMapSelect();
    }
}
