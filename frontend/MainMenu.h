// The first screen and the root of the front end: "Instructions",
// "Play Game", "Play Together" and "About" over the menu picture. It loads
// the two button pictures that every button of the game shows.
#pragma once

#include "frontend/MenuButton.h"
#include "frontend/NetPlay.h"
#include "net/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

// The screen's objects, built in this order when it starts (the shared button
// pictures are loaded before the first button) and released when it returns;
// the button pictures stay loaded until the program ends.
class MainMenuScreen {
public:
    MainMenuScreen();
    MainMenuScreen(const MainMenuScreen&) = delete;
    MainMenuScreen& operator=(const MainMenuScreen&) = delete;

    // The drawing of one pass, after its events: the picture, the notice
    // while it stands (why hosting or joining from the command line ended),
    // and the buttons in the order "About", "Play Game", "Instructions",
    // "Play Together", which then tell what is pressed.
    void Draw(const std::string& notice = {});

    sf::Texture Background;
    bool ButtonPicturesLoaded = false;  // a step of the construction, in order
    MenuButton Instructions;
    MenuButton PlayGame;
    MenuButton About;
    MenuButton PlayTogether;
    sf::Sprite BackgroundSprite;
};

// Where the main menu's notice stands: between the title and "Instructions",
// hiding the line under the title while it shows; three lines at most.
constexpr float MenuNoticeX = 90.0f;
constexpr float MenuNoticeY = 198.0f;
constexpr float MenuNoticeWidth = 620.0f;
constexpr std::size_t MenuNoticeLines = 3;

// Where the game goes first: the main menu, or (`--host`, `--join`) the host
// path or the join straight away, with the main menu under it.
struct MenuStart {
    enum class Path : std::uint8_t { Menu, Host, Join };
    Path Take = Path::Menu;
    std::uint16_t Port = NetDefaultPort;  // Host
    NetEndpoint Address;                  // Join
};

// Runs until MainWindow is no longer open; a start path first, after which
// the main menu shows the line it ended with, if any.
void RunMainMenu(const MenuStart& start = {}, const NetPlayOptions& options = {});
