#include "frontend/WaitingScreen.h"

#include "frontend/ClickGate.h"
#include "frontend/ScreenFrame.h"
#include "frontend/ScreenText.h"
#include "match/NetMatch.h"
#include "platform/GameWindow.h"
#include "platform/ScreenRedraw.h"
#include "platform/SharedObjects.h"

WaitingScreen::WaitingScreen(const std::string& address)
    : Address(address),
      Background(LoadScreenPicture("images//menuback3.png")),
      Back(0.0f, 553.0f, "Back"),
      BackgroundSprite(Background)
{
}

void WaitingScreen::Draw(const GuestWaiting& state)
{
    MakeWindowCurrent();
    DrawBackground(BackgroundSprite);
    const std::string heading = state.Joined() ? "In the game at " + Address : "Joining " + Address + "...";
    const float width = 800.0f - 2.0f * WaitingListX;
    float y = 10.0f;
    for (const std::string& line : WrapText(heading, ScreenTitleSize, width, 2)) {
        DrawOverlay(MakeScreenText(line, ScreenTitleSize, 10.0f, y));
        y += LineSpacing(ScreenTitleSize);
    }
    y = WaitingListY;
    for (const std::string& line : state.PlaceLines()) {
        DrawOverlay(MakeScreenText(line, ScreenLineSize + 6, WaitingListX, y));
        y += LineSpacing(ScreenLineSize + 6);
    }
    y += LineSpacing(ScreenLineSize);
    std::vector<std::string> status = {state.StatusLine()};
    if (state.Joined() && state.PlaceLines().size() < 1 + NetMaxGuests)
        status.push_back("Places without a player are played by bots.");
    for (const std::string& line : status) {
        DrawOverlay(MakeScreenText(line, ScreenLineSize, WaitingListX, y));
        y += LineSpacing(ScreenLineSize);
    }
    Back.UpdateAndDraw();
}

std::string RunJoining(const NetEndpoint& host, const NetPlayOptions& options)
{
    NetGuest guest(host, options.Identity, options.Guest);
    GuestWaiting state;
    WaitingScreen screen(host.Host + ":" + std::to_string(host.Port));
    ScreenRedraw redraw;
    ClickGate gate;
    // Each pass: events; what the link brought, in order (a match started
    // is played here, and the screen is shown again after it); unless the
    // screen is still, drawing; "Back" leaves before presenting; present.
    while (MainWindowOpen()) {
        bool changed = HandleScreenEvents();
        const bool acting = gate.Update(GameInput->IsMouseButtonDown(sf::Mouse::Left));
        // What came after a Start in the same Poll belongs to that match
        // (its first frames, the Lobby saying it is on), which is over when
        // RunGuestMatch returns: the rest of the batch is not the waiting
        // screen's.
        for (const NetEvent& event : guest.Poll()) {
            const GuestWaiting::Step step = state.Take(event);
            changed = true;
            if (step.Do == GuestWaiting::Next::Leave)
                return step.Line;
            if (step.Do != GuestWaiting::Next::Play)
                continue;
            const GuestMatchResult result = RunGuestMatch(guest, step.Start);
            switch (result.End) {
            case GuestMatchEnd::Ended: break;
            case GuestMatchEnd::WindowClosed: return {};
            case GuestMatchEnd::HostLeft:
            case GuestMatchEnd::Diverged:
            case GuestMatchEnd::Behind: return result.Line;
            }
            state.MatchEnded(result.Lobby);
            redraw.Invalidate();
            gate.Shut();  // a shot held at the match's end is no click on "Back"
            break;
        }
        if (!redraw.Due(changed)) {
            WaitFrame();
            continue;
        }
        screen.Draw(state);
        if (acting && screen.Back.Pressed)
            return {};
        PresentFrame();
    }
    return {};
}
