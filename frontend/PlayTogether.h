// "Play Together", reached from the main menu: "Host a Game" (the host path
// on the game's port), "Join a Game" (the join screen) and "Back".
#pragma once

#include "frontend/MenuButton.h"
#include "frontend/NetPlay.h"
#include "frontend/ScreenNotice.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

constexpr float PlayTogetherNoticeY = 420.0f;

class PlayTogetherScreen {
public:
    PlayTogetherScreen();
    PlayTogetherScreen(const PlayTogetherScreen&) = delete;
    PlayTogetherScreen& operator=(const PlayTogetherScreen&) = delete;

    // The drawing of one pass, after its events: the picture, the heading
    // and its lines, the notice (why hosting or joining ended) while it
    // stands, and the buttons, which then tell what is pressed.
    void Draw(const std::string& notice);

    sf::Texture Background;
    MenuButton HostGame;
    MenuButton JoinGame;
    MenuButton Back;
    sf::Sprite BackgroundSprite;
};

// Runs the screen until "Back" or the window closes. `options.Host.Port`
// is the port "Host a Game" opens (the game's: NetDefaultPort).
void RunPlayTogether(const NetPlayOptions& options = {});
