/*
 * Shows the Play Together screen and runs its loop. Each pass feeds the left button to a ClickGate
 * and the ScreenNotice, draws only when ScreenRedraw says so, and acts on a button only when the
 * gate allows it. Hosting or joining then runs to its end inside the pass, after which the gate is
 * shut and the screen redrawn.
 */
#include "frontend/PlayTogether.h"

#include "frontend/ClickGate.h"
#include "frontend/HostedGame.h"
#include "frontend/JoinScreen.h"
#include "frontend/MapSelect.h"
#include "frontend/ScreenFrame.h"
#include "frontend/ScreenText.h"
#include "platform/GameWindow.h"
#include "platform/ScreenRedraw.h"
#include "platform/SharedObjects.h"

namespace {

const char* const PlayTogetherLines[] = {
    "Up to three friends, each at their own computer,",
    "take the bots' places; bots play the places left.",
};

}  // namespace

PlayTogetherScreen::PlayTogetherScreen()
    : Background(LoadScreenPicture("images//menuback3.png")),
      HostGame(251.0f, 200.0f, "Host a Game"),
      JoinGame(251.0f, 300.0f, "Join a Game"),
      Back(0.0f, 553.0f, "Back"),
      BackgroundSprite(Background)
{
}

void PlayTogetherScreen::Draw(const std::string& notice)
{
    MakeWindowCurrent();
    DrawBackground(BackgroundSprite);
    DrawOverlay(MakeScreenText("Play Together", ScreenTitleSize, 10.0f, 10.0f));
    float y = 70.0f;
    for (const char* line : PlayTogetherLines) {
        DrawOverlay(MakeScreenText(line, ScreenLineSize, 20.0f, y));
        y += LineSpacing(ScreenLineSize);
    }
    // An empty notice wraps to no lines, so DrawPanel draws no panel; text is wrapped to the
    // panel's inside, 744 pixels, in at most four lines.
    DrawPanel(WrapText(notice, ScreenSmallSize, 760.0f - 2.0f * PanelPadding, 4), ScreenSmallSize, 20.0f,
              PlayTogetherNoticeY, 760.0f);
    HostGame.UpdateAndDraw();
    JoinGame.UpdateAndDraw();
    Back.UpdateAndDraw();
}

void RunPlayTogether(const NetPlayOptions& options)
{
    PlayTogetherScreen screen;
    ScreenNotice notice;
    ClickGate gate;
    ScreenRedraw redraw;
    // Each pass: events; unless the screen is still, drawing; "Back" leaves
    // before presenting; present; then the chosen path, which this screen
    // waits for and which may leave a line to show.
    while (MainWindowOpen()) {
        bool changed = HandleScreenEvents();
        const bool leftHeld = GameInput->IsMouseButtonDown(sf::Mouse::Left);
        const bool acting = gate.Update(leftHeld);
        if (notice.Update(leftHeld))
            changed = true;
        if (!redraw.Due(changed)) {
            WaitFrame();
            continue;
        }
        screen.Draw(notice.Line());
        // Returning before PresentFrame leaves the drawn frame unshown.
        if (acting && screen.Back.Pressed)
            return;
        PresentFrame();
        if (!acting || !(screen.HostGame.Pressed || screen.JoinGame.Pressed))
            continue;
        // Only hosting leaves a line for the notice; RunJoinScreen's outcome is not shown here.
        if (screen.HostGame.Pressed)
            notice.Show(RunHosting(options.Host.Port, options));
        else
            RunJoinScreen(options);
        // The window showed another screen and the button may still be down, so the next pass
        // redraws and a held press does not count.
        gate.Shut();
        redraw.Invalidate();
    }
}
