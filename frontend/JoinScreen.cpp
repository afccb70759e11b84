/*
 * Draws the join screen and runs it. Each pass polls the listener, turns its games into rows, and
 * compares them, the field's text, the listening failure and the notice with the last view, so
 * that only a change redraws. A chosen game is joined through RunJoining with the listener
 * destroyed. After that a new listener is made, the gate is shut and a redraw is forced, so the
 * press that ended the join acts on nothing.
 */
#include "frontend/JoinScreen.h"

#include "frontend/ClickGate.h"
#include "frontend/ReportTee.h"
#include "frontend/ScreenFrame.h"
#include "frontend/ScreenText.h"
#include "frontend/WaitingScreen.h"
#include "platform/GameWindow.h"
#include "platform/ScreenRedraw.h"
#include "platform/SharedObjects.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>
#include <optional>

namespace {

// Row 0 is at 95 and each next row is 55 lower, so row 2 is at 205.
float RowY(std::size_t row) { return GameRowTop + GameRowStep * static_cast<float>(row); }

// Measured as the width of a GameFont text's local bounds.
float TextWidth(const std::string& line, unsigned size) { return sf::Text(line, GameFont, size).getLocalBounds().width; }

void DrawGames(const JoinScreenView& view)
{
    // With no games, the area says why: the listener's failure when there is one, else that games
    // are sought, wrapped to at most three lines of 760 pixels.
    if (view.Games.empty()) {
        const std::string line = view.Listening.empty() ? "Looking for games on your network..." : view.Listening;
        for (const std::string& wrapped : WrapText(line, ScreenLineSize, 760.0f, 3))
            DrawOverlay(MakeScreenText(wrapped, ScreenLineSize, FieldX, RowY(0)));
        return;
    }
    // Each listed game takes a row: its address, with a smaller detail line one line spacing
    // below, greyed when the game cannot be joined.
    for (std::size_t i = 0; i < view.Games.size() && i < ListedGames; ++i) {
        const LanGameRow& row = view.Games[i];
        DrawOverlay(MakeScreenText(row.Address, ScreenLineSize, FieldX, RowY(i)));
        sf::Text detail = MakeScreenText(row.Detail, ScreenSmallSize, FieldX, RowY(i) + LineSpacing(ScreenLineSize));
        if (!row.Joinable)
            detail.setFillColor(sf::Color(190, 190, 190));
        DrawOverlay(detail);
    }
    // Games past the fourth are counted on the row after the last; six games show four rows and
    // "and 2 more games".
    if (view.Games.size() > ListedGames) {
        const std::size_t more = view.Games.size() - ListedGames;
        DrawOverlay(MakeScreenText("and " + std::to_string(more) + (more == 1 ? " more game" : " more games"),
                                   ScreenSmallSize, FieldX, RowY(ListedGames)));
    }
}

void DrawField(const std::string& typed)
{
    sf::RectangleShape box({FieldWidth, FieldHeight});
    box.setPosition(FieldX, FieldY);
    box.setFillColor(sf::Color(10, 10, 14, 230));
    box.setOutlineThickness(2.0f);
    box.setOutlineColor(sf::Color(200, 110, 70));
    DrawOverlay(box);
    // The text may use the box less its padding on both sides, and 12 more pixels are kept free
    // for the caret.
    const float inside = FieldWidth - 2.0f * PanelPadding;
    // The bar is the caret, always at the end.
    const std::string shown = VisibleAddress(typed, FieldTextSize, inside - 12.0f) + "|";
    // Centres one line of text vertically in the box.
    const float top = FieldY + (FieldHeight - LineSpacing(FieldTextSize)) * 0.5f;
    DrawOverlay(MakeScreenText(shown, FieldTextSize, FieldX + PanelPadding, top));
}

}  // namespace

std::string VisibleAddress(const std::string& typed, unsigned size, float width)
{
    if (TextWidth(typed, size) <= width)
        return typed;
    std::size_t from = 0;
    // Drops characters from the front one at a time, measuring each try, until the dots and the
    // rest fit. If even "..." alone is too wide, `from` reaches the end and only "..." is
    // returned.
    while (from < typed.size() && TextWidth("..." + typed.substr(from), size) > width)
        ++from;
    return "..." + typed.substr(from);
}

bool TakeJoinScreenEvent(const sf::Event& event, AddressField& field, bool& submitted)
{
    // Every typed character is taken by the screen, but only a Submitted change sets `submitted`.
    if (event.type == sf::Event::TextEntered) {
        if (field.Type(event.text.unicode) == FieldChange::Submitted)
            submitted = true;
        return true;
    }
    // The F key is swallowed so that the full-screen switch does not fire; its letter still
    // arrives as TextEntered.
    return event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::F;
}

JoinScreen::JoinScreen()
    : Background(LoadScreenPicture("images//menuback3.png")),
      Back(0.0f, 553.0f, "Back"),
      JoinTyped(GameRowButtonX, FieldY, "Join"),
      JoinGame{{{GameRowButtonX, RowY(0), "Join"},
                {GameRowButtonX, RowY(1), "Join"},
                {GameRowButtonX, RowY(2), "Join"},
                {GameRowButtonX, RowY(3), "Join"}}},
      BackgroundSprite(Background)
{
}

void JoinScreen::Draw(const JoinScreenView& view)
{
    MakeWindowCurrent();
    DrawBackground(BackgroundSprite);
    DrawOverlay(MakeScreenText("Join a Game", ScreenTitleSize, 10.0f, 10.0f));
    DrawOverlay(MakeScreenText("Games on your network:", ScreenLineSize, FieldX, 58.0f));
    DrawGames(view);
    const std::string label = "Or type the host's address (name or IP, and :port if not " +
                              std::to_string(NetDefaultPort) + "):";
    DrawOverlay(MakeScreenText(label, ScreenSmallSize, FieldX, FieldY - LineSpacing(ScreenSmallSize) - 6.0f));
    DrawField(view.Typed);
    DrawPanel(WrapText(view.Notice, ScreenSmallSize, 760.0f - 2.0f * PanelPadding, 3), ScreenSmallSize, FieldX,
              JoinScreenNoticeY, 760.0f);
    Back.UpdateAndDraw();
    JoinTyped.UpdateAndDraw();
    // Only a listed, joinable game gets a drawn button; the others are set unpressed, so
    // RunJoinScreen never reads a press for a row with no joinable game behind it.
    for (std::size_t i = 0; i < ListedGames; ++i) {
        if (i < view.Games.size() && view.Games[i].Joinable)
            JoinGame[i].UpdateAndDraw();
        else
            JoinGame[i].Pressed = false;
    }
}

void RunJoinScreen(const NetPlayOptions& options)
{
    JoinScreen screen;
    ReportTee report;
    // Optional, so that it can be destroyed while joined and made again after.
    std::optional<LanListener> listener(std::in_place, options.Lan, report);
    AddressField field;
    ScreenNotice notice;
    ClickGate gate;
    ScreenRedraw redraw;
    JoinScreenView view;
    // Each pass: events (typed characters go to the field, and a typed F is
    // a letter here, not the switch to full screen); the games heard;
    // unless the screen is still, drawing; "Back" leaves before presenting;
    // present; then a game chosen (a row's "Join", the field's "Join" or
    // Enter) is joined, and this screen shown again after it.
    while (MainWindowOpen()) {
        bool submitted = false;
        bool changed = HandleScreenEvents([&field, &submitted](const sf::Event& event) {
            return TakeJoinScreenEvent(event, field, submitted);
        });
        const bool leftHeld = GameInput->IsMouseButtonDown(sf::Mouse::Left);
        // `acting` stays false while a press held from before this screen, or from a join just
        // returned from, is still down.
        const bool acting = gate.Update(leftHeld);
        if (notice.Update(leftHeld))
            changed = true;
        listener->Poll();
        std::vector<LanGameRow> games;
        for (const LanGame& game : listener->Games())
            games.push_back(DescribeLanGame(game, options.Identity.GameVersion));
        // Empty while listening; otherwise the report's last line tells why.
        const std::string listening =
            listener->Listening() ? std::string() : "Games on your network cannot be heard: " + ScreenLine(report.LastLine());
        // Rows are compared by address and detail only; a change in their other fields alone does
        // not redraw.
        const bool sameGames = games.size() == view.Games.size() &&
                               std::equal(games.begin(), games.end(), view.Games.begin(), [](const LanGameRow& a, const LanGameRow& b) {
                                   return a.Address == b.Address && a.Detail == b.Detail;
                               });
        if (!sameGames || field.Text() != view.Typed || listening != view.Listening || notice.Line() != view.Notice)
            changed = true;
        view = {games, listening, field.Text(), notice.Line()};
        // Enter forces a drawn pass, since choices are only taken after drawing.
        if (!redraw.Due(changed || submitted)) {
            WaitFrame();
            continue;
        }
        screen.Draw(view);
        if (acting && screen.Back.Pressed)
            return;
        PresentFrame();
        std::optional<NetEndpoint> chosen;
        // Only drawn rows can be pressed, so view.Games[i] exists here; the last pressed row wins.
        for (std::size_t i = 0; i < ListedGames; ++i)
            if (acting && screen.JoinGame[i].Pressed)
                chosen = view.Games[i].Endpoint;
        // The typed address comes after the rows and replaces any row's choice. One that does not
        // parse leaves nothing chosen, and the report's last line becomes the notice.
        if (submitted || (acting && screen.JoinTyped.Pressed)) {
            chosen = ParseNetEndpoint(field.Text(), NetDefaultPort, report);
            if (!chosen)
                notice.Show(ScreenLine(report.LastLine()));
        }
        if (!chosen)
            continue;
        listener.reset();  // no listening while joined
        // The line RunJoining ends with stands as the notice when the screen returns.
        notice.Show(RunJoining(*chosen, options));
        listener.emplace(options.Lan, report);
        // A press held when the join ends acts on nothing until it is released, and Invalidate
        // makes the next pass draw.
        gate.Shut();
        redraw.Invalidate();
    }
}
