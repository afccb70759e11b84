// A guest's waiting screen: joined to a host (NetGuest), it lists who is
// there until the host starts a match, plays that match (RunGuestMatch) and
// waits again after it; "Back" leaves the game. Reached from the join screen
// or `--join`.
#pragma once

#include "frontend/GuestWaiting.h"
#include "frontend/MenuButton.h"
#include "frontend/NetPlay.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <string>

// Where the list of places starts.
constexpr float WaitingListX = 20.0f;
constexpr float WaitingListY = 110.0f;

class WaitingScreen {
public:
    // `address`: the host as the player gave it, "127.0.0.1:30610".
    explicit WaitingScreen(const std::string& address);
    WaitingScreen(const WaitingScreen&) = delete;
    WaitingScreen& operator=(const WaitingScreen&) = delete;

    // The drawing of one pass, after its events: the picture, the heading,
    // the places and what the guest waits for, then "Back", which then
    // tells whether it is pressed.
    void Draw(const GuestWaiting& state);

    std::string Address;
    sf::Texture Background;
    MenuButton Back;
    sf::Sprite BackgroundSprite;
};

// Joins the host at `host` and shows the waiting screen, with the host's
// matches, until "Back" (the guest says Bye to the host), the end of the
// link or the window closes. Every pass polls the link, drawn or not.
// Returns the line the screen it returns to shows: why the link ended (a
// refusal, the host gone, a match that differed), or empty after "Back" or
// a closed window.
std::string RunJoining(const NetEndpoint& host, const NetPlayOptions& options = {});
