#include "frontend/MapSelect.h"

#include "frontend/ClickGate.h"
#include "frontend/HostedGame.h"
#include "frontend/MapPlay.h"
#include "frontend/ScreenFrame.h"
#include "frontend/ScreenText.h"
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

void DrawHostPanel(const HostedGame& game)
{
    const float inside = HostPanelWidth - 2.0f * PanelPadding;
    std::vector<std::string> lines;
    for (const std::string& line : game.SeatLines())
        for (const std::string& wrapped : WrapText(line, ScreenLineSize, inside, 2))
            lines.push_back(wrapped);
    const std::size_t seatLines = lines.size();
    DrawPanel(lines, ScreenLineSize, HostPanelX, HostPanelY, HostPanelWidth);
    const float below = HostPanelY + PanelHeight(seatLines, ScreenLineSize) + 4.0f;
    DrawPanel(WrapText(game.Notice(), ScreenSmallSize, inside, 2), ScreenSmallSize, HostPanelX, below, HostPanelWidth);
}

namespace {

// The solo selection (no game hosted) and the host's.
void RunSelection(HostedGame* hosting)
{
    MapSelectScreen screen;
    ScreenRedraw redraw;
    ClickGate gate;
    if (!hosting)
        gate.Update(false);  // the solo selection acts on any press, as always
    // Each pass: events (and the host's guests); unless the screen is still
    // (ScreenRedraw), drawing; "Back" leaves before presenting; a chosen
    // map plays its match to the end; present. The button rectangles do not
    // overlap, so at most one map is chosen a pass.
    while (MainWindowOpen()) {
        bool changed = HandleScreenEvents();
        const bool leftHeld = GameInput->IsMouseButtonDown(sf::Mouse::Left);
        const bool acting = gate.Update(leftHeld);
        if (hosting && hosting->Wait(leftHeld))
            changed = true;
        if (!redraw.Due(changed)) {
            WaitFrame();
            continue;
        }
        screen.Draw();
        if (hosting)
            DrawHostPanel(*hosting);
        if (!acting) {
            PresentFrame();
            continue;
        }
        if (screen.Back.Pressed)
            return;
        const MapRecipe* chosen = screen.Canyon.Pressed ? &CanyonRecipe
                                  : screen.Ice.Pressed  ? &IceRecipe
                                  : screen.Island.Pressed ? &IslandRecipe
                                                          : nullptr;
        if (chosen) {
            if (hosting) {
                PlayHostedRecipe(*chosen, hosting->Host());
                gate.Shut();  // a shot held at the match's end starts no match for everyone
            } else {
                PlayRecipe(*chosen);
            }
            redraw.Invalidate();
        }
        PresentFrame();
    }
}

}  // namespace

void RunMapSelect() { RunSelection(nullptr); }

void RunMapSelect(HostedGame& game) { RunSelection(&game); }

std::string RunHosting(std::uint16_t port, const NetPlayOptions& options)
{
    HostedGame game(port, options);
    if (!game.Listening())
        return game.Failure();
    RunMapSelect(game);
    return {};
}
