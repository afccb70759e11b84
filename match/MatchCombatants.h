// The four combatants of one match (the player and bots 1 to 3) and the
// match's steps that involve them: their drawing, their updates, the bullet
// hits and the winner checks. RunMatch owns one for the length of a match:
// it is made first at set-up (before the derived maps are computed) and
// destroyed last at clean-up (after the banner and the bloom effect).
#pragma once

#include "combat/Bot.h"
#include "combat/Player.h"
#include "match/Combatants.h"
#include "platform/InputState.h"
#include "replay/ReplayRecording.h"

#include <SFML/Graphics/Text.hpp>

#include <string>

class MatchCombatants {
public:
    // The player at (startX, 1, startZ), bot 1 at startX + 40, bot 2 at
    // startX - 40, bot 3 at startZ + 40. Members end in the reverse order:
    // bot 3, bot 2, bot 1, the player.
    MatchCombatants(float startX, float startZ);

    // Every frame, paused or not, right after the world: the player, then
    // bots 1, 2 and 3 (each living one: figure, bullets, status line; each
    // dead one is parked out of reach).
    void Draw();

    // The first step of Draw without the drawing: the dead are parked. For
    // simulations without a window.
    void ParkTheDead();

    // Running frames only, after the camera update: the player's update
    // (which steps every bullet), the three bots' updates, each given the
    // others' positions as they stand right before its call, the bullet hits.
    void Update(float frameSeconds);

    // Running frames only, after Update: the winner checks (CheckWinners).
    // The place whose winner's line the banner shows, or -1.
    int CheckWinner(float frameSeconds);
    // The winner's two seconds of play are up: the match is over.
    bool WinShown() const { return WinTimer > WinDisplaySeconds; }

    // Who plays each place this frame and what they do (the frame loop's
    // step 1): bit s of `humans` for a person in place s (the player's place
    // always), inputs[s] their input. A bot's place with a person is played
    // by hand (combat/Hands.h); a place whose person has gone goes on as its
    // bot from this frame. Until the first call the player reads GameInput
    // (tests that drive the combatants without a frame loop).
    void TakeHands(std::uint8_t humans, const std::array<ReplayInput, ReplaySeats>& inputs);

    // Counts down the notice's time (running frames: a departure during a
    // pause is still said when play goes on).
    void AgeNotice(float frameSeconds);

    // The bot of place 1..3.
    Bot& PlaceBot(int place);
    const Bot& PlaceBot(int place) const;

    Player ThePlayer;
    Bot Bot1;
    Bot Bot2;
    Bot Bot3;
    float WinTimer = 0.0f;  // seconds of running play with a winner decided
    // The place this screen follows with its camera and whose F1 saves the
    // level: the player's, but on a network guest's screen the guest's.
    int OwnPlace = 0;
    std::uint8_t Humans = 1;
    std::array<InputState, ReplaySeats> Inputs;
    // The people's names by place, as the match was told them (network
    // play, a recording, the settings); empty for a place's own: "Player",
    // "Player 2" to "Player 4". PersonName gives either.
    std::array<std::string, ReplaySeats> Names;
    std::string PersonName(int place) const;
    // Takes the people's names and puts them on the status lines at once.
    void NamePeople(const std::array<std::string, ReplaySeats>& names);
    // A line for every screen when a person leaves ("Player 3 has left: Bot2
    // plays on"), shown for NoticeSeconds.
    std::string Notice;
    float NoticeLeft = 0.0f;
};

constexpr float NoticeSeconds = 4.0f;

// The name of place `place` as the match shows it: the person's ("Player",
// "Ana", "Player 3" for a bot's place played by hand), or "Bot2".
std::string PlaceName(const MatchCombatants& combatants, int place);
