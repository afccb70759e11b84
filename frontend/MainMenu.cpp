#include "frontend/MainMenu.h"

#include "frontend/AboutPage.h"
#include "frontend/HostedGame.h"
#include "frontend/Instructions.h"
#include "frontend/MapSelect.h"
#include "frontend/PlayTogether.h"
#include "frontend/ScreenFrame.h"
#include "frontend/ScreenNotice.h"
#include "frontend/ScreenText.h"
#include "frontend/WaitingScreen.h"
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
      PlayTogether(251.0f, 500.0f, "Play Together"),
      BackgroundSprite(Background)
{
}

void MainMenuScreen::Draw(const std::string& notice)
{
    MakeWindowCurrent();
    DrawBackground(BackgroundSprite);
    DrawPanel(WrapText(notice, ScreenLineSize, MenuNoticeWidth - 2.0f * PanelPadding, MenuNoticeLines),
              ScreenLineSize, MenuNoticeX, MenuNoticeY, MenuNoticeWidth, OpaquePanel);
    About.UpdateAndDraw();
    PlayGame.UpdateAndDraw();
    Instructions.UpdateAndDraw();
    PlayTogether.UpdateAndDraw();
}

void RunMainMenu(const MenuStart& start, const NetPlayOptions& options)
{
    MainMenuScreen screen;
    AboutPageOpener about;
    ScreenRedraw redraw;
    ScreenNotice notice;
    if (start.Take == MenuStart::Path::Host)
        notice.Show(RunHosting(start.Port, options));
    else if (start.Take == MenuStart::Path::Join)
        notice.Show(RunJoining(start.Address, options));
    // Each pass: events; unless the screen is still (ScreenRedraw), drawing,
    // present, then the pressed button's screen, which the menu waits for.
    // The rectangles do not overlap, so at most one action is taken a pass.
    // "About" is the exception to the buttons' rule that a held button acts
    // in every pass: the page opens once per press, in the background, and
    // the menu never waits for it; finished openers are reaped in every pass.
    while (MainWindowOpen()) {
        bool changed = HandleScreenEvents();
        if (notice.Update(GameInput->IsMouseButtonDown(sf::Mouse::Left)))
            changed = true;
        if (!redraw.Due(changed)) {
            about.Reap();
            WaitFrame();
            continue;
        }
        screen.Draw(notice.Line());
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
        if (screen.PlayTogether.Pressed) {
            RunPlayTogether(options);
            redraw.Invalidate();
        }
    }
}
