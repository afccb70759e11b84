// The map selection: "Back" and the three maps, each of which runs its recipe
// and one match, after which the selection is shown again. The host's map
// selection is the same screen while the player hosts a network game: it
// lists the guests, keeps the host answering them every pass, and plays
// each match with them.
#pragma once

#include "frontend/MenuButton.h"
#include "frontend/NetPlay.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdint>
#include <string>

// The screen's objects, built in this order when it starts and released when
// it returns.
class MapSelectScreen {
public:
    MapSelectScreen();
    MapSelectScreen(const MapSelectScreen&) = delete;
    MapSelectScreen& operator=(const MapSelectScreen&) = delete;

    // The drawing of one pass, after its events: the picture and the buttons
    // in the order "Back", "Canyon", "Ice", "Island", which then tell what
    // is pressed.
    void Draw();

    sf::Texture Background;
    MenuButton Back;
    MenuButton Canyon;
    MenuButton Ice;
    MenuButton Island;
    sf::Sprite BackgroundSprite;
};

class HostedGame;

// Where the host's map selection lists its guests: a panel below the map
// buttons, clear of "Back".
constexpr float HostPanelX = 251.0f;
constexpr float HostPanelY = 372.0f;
constexpr float HostPanelWidth = 529.0f;

// Draws what the host's map selection says about its guests: the port, who
// joined, who is awaited, and the latest line while it stands.
void DrawHostPanel(const HostedGame& game);

// Runs the screen until "Back" is pressed (the frame of that pass is not
// presented) or MainWindow is no longer open.
void RunMapSelect();

// The host's map selection: as RunMapSelect, and in every pass, drawn or
// not, the host answers its guests (HostedGame::Wait); the buttons act only
// on a press begun on this screen, not on the press that led here (which
// may stand over a map) nor on one held from a match's end, and a chosen
// map's match is played with the guests (RunHostedMatch).
void RunMapSelect(HostedGame& game);

// The host path: opens the game's port on `port`, then shows the host's map
// selection until "Back" or the window closes, closing the port after it
// (its guests are told). Returns the line the screen it returns to shows: why
// the port could not be opened, or empty.
std::string RunHosting(std::uint16_t port, const NetPlayOptions& options = {});
