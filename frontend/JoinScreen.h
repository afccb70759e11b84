// The join screen: the games heard on the local network, each with a "Join"
// button when it can be joined, a field to type an address into with its own
// "Join", and "Back". It listens for the announcements (LanListener) only
// while it is shown, not while the player is joined from it.
#pragma once

#include "frontend/AddressField.h"
#include "frontend/MenuButton.h"
#include "frontend/NetLobbyText.h"
#include "frontend/NetPlay.h"
#include "frontend/ScreenNotice.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <array>
#include <string>
#include <vector>

// The games listed at once, a row each; further ones are counted.
constexpr std::size_t ListedGames = 4;
constexpr float GameRowTop = 95.0f;
constexpr float GameRowStep = 55.0f;
constexpr float GameRowButtonX = 501.0f;
// The address field, and its "Join" to its right.
constexpr float FieldX = 20.0f;
constexpr float FieldY = 385.0f;
constexpr float FieldWidth = 470.0f;
constexpr float FieldHeight = 47.0f;
constexpr unsigned FieldTextSize = 26;
constexpr float JoinScreenNoticeY = 445.0f;

// What the screen shows besides its buttons.
struct JoinScreenView {
    std::vector<LanGameRow> Games;  // as heard, oldest first
    std::string Listening;          // why no game can be heard, or empty
    std::string Typed;              // the address field's text
    std::string Notice;             // a line standing for a while, or empty
};

// The part of a typed address that the field shows: all of it when it fits
// `width` at `size`, else its end after "...", so that the caret's side is
// always seen.
std::string VisibleAddress(const std::string& typed, unsigned size, float width);

// What the join screen does with a window event before the common rules
// see it: a typed character goes to the field (Enter sets `submitted`), and
// the F key is a letter here, not the switch to full screen. True when the
// screen took the event; Escape and the rest go on to the common rules.
bool TakeJoinScreenEvent(const sf::Event& event, AddressField& field, bool& submitted);

class JoinScreen {
public:
    JoinScreen();
    JoinScreen(const JoinScreen&) = delete;
    JoinScreen& operator=(const JoinScreen&) = delete;

    // The drawing of one pass, after its events: the picture, the heading,
    // the games (a "Join" each for those that can be joined), the field, the
    // notice and the buttons, which then tell what is pressed. A row's
    // button that is not drawn is not pressed.
    void Draw(const JoinScreenView& view);

    sf::Texture Background;
    MenuButton Back;
    MenuButton JoinTyped;
    std::array<MenuButton, ListedGames> JoinGame;
    sf::Sprite BackgroundSprite;
};

// Runs the screen until "Back" or the window closes; joining a game runs
// RunJoining and shows the join screen again after it, with the line it
// ended with.
void RunJoinScreen(const NetPlayOptions& options = {});
