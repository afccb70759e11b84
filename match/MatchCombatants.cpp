/*
 * Holds the player and three bots placed around a start point, and passes each frame step to them
 * in a fixed order. TakeHands runs every frame: it copies the inputs into Inputs, gives each place
 * a person controls Hands that point into Inputs, and notices departures by comparing against the
 * previous Humans. A departure sets Notice and NoticeLeft; AgeNotice counts the time down on
 * running frames, and Draw shows the notice while time remains. PersonName and PlaceName turn a
 * place into a name from Names, a default, or the bot's own name.
 */
#include "match/MatchCombatants.h"

#include "combat/Figure.h"
#include "match/Combatants.h"
#include "match/MatchRecorder.h"
#include "platform/GameWindow.h"
#include "platform/HudText.h"

#include <algorithm>

namespace {

// A notice sits low on the left, clear of the status lines and the banner.
constexpr unsigned NoticeCharacterSize = 24;
constexpr float NoticeX = 10.0f;
constexpr float NoticeY = 560.0f;

}  // namespace

MatchCombatants::MatchCombatants(float startX, float startZ)
    : ThePlayer(startX, StartHeight, startZ),
      Bot1(startX + BotStartOffset, StartHeight, startZ, 1),
      Bot2(startX - BotStartOffset, StartHeight, startZ, 2),
      Bot3(startX, StartHeight, startZ + BotStartOffset, 3)
{
}

void MatchCombatants::Draw()
{
    ThePlayer.Draw();
    Bot1.Draw();
    Bot2.Draw();
    Bot3.Draw();
    // Paused frames still draw the notice, because only running frames age it.
    if (NoticeLeft > 0.0f)
        DrawOverlay(MakeHudText(Notice, NoticeCharacterSize, NoticeX, NoticeY));
}

void MatchCombatants::AgeNotice(float frameSeconds)
{
    // Clamped at zero. For example, 0.5 s left and a 1.0 s frame gives 0, not -0.5.
    NoticeLeft = std::max(0.0f, NoticeLeft - frameSeconds);
}

void MatchCombatants::ParkTheDead()
{
    // The player and the bots are parked at different X positions.
    ParkIfDead(ThePlayer, PlayerParkingX);
    ParkIfDead(Bot1, BotParkingX);
    ParkIfDead(Bot2, BotParkingX);
    ParkIfDead(Bot3, BotParkingX);
}

void MatchCombatants::Update(float frameSeconds)
{
    ThePlayer.Update(frameSeconds);
    Bot1.Update(frameSeconds, ThePlayer.PosX, ThePlayer.PosZ, Bot2.PosX, Bot2.PosZ, Bot3.PosX, Bot3.PosZ);
    Bot2.Update(frameSeconds, ThePlayer.PosX, ThePlayer.PosZ, Bot1.PosX, Bot1.PosZ, Bot3.PosX, Bot3.PosZ);
    Bot3.Update(frameSeconds, ThePlayer.PosX, ThePlayer.PosZ, Bot1.PosX, Bot1.PosZ, Bot2.PosX, Bot2.PosZ);
    // Hits are resolved only after all four have moved this frame.
    ResolveBulletHits(ThePlayer, Bot1, Bot2, Bot3);
}

int MatchCombatants::CheckWinner(float frameSeconds)
{
    return CheckWinners(ThePlayer, Bot1, Bot2, Bot3, frameSeconds, WinTimer);
}

void MatchCombatants::TakeHands(std::uint8_t humans, const std::array<ReplayInput, ReplaySeats>& inputs)
{
    // A departure is a place whose bit is set in the old Humans and clear in the new one. For
    // example, Humans 0b0111 and humans 0b0011 mean place 2 left, giving "Player 3 has left: Bot2
    // plays on" when place 2 has no name. If several leave in one frame, the last one's notice
    // remains.
    for (int place = 1; place < ReplaySeats; ++place)
        if ((Humans & (1u << place)) && !(humans & (1u << place))) {
            Notice = PersonName(place) + " has left: Bot" + std::to_string(place) + " plays on";
            NoticeLeft = NoticeSeconds;
        }
    // Updated only after the comparison above, which needs the previous value.
    Humans = humans;
    for (int place = 0; place < ReplaySeats; ++place)
        SetInput(inputs[static_cast<std::size_t>(place)], Inputs[static_cast<std::size_t>(place)]);
    ThePlayer.Controls = Hands{&Inputs[0], 0, OwnPlace == 0, OwnPlace == 0, PersonName(0)};
    for (int place = 1; place < ReplaySeats; ++place) {
        Bot& bot = PlaceBot(place);
        // A place without a person loses its Hands, so its bot plays it again from this frame.
        if (humans & (1u << place))
            bot.ByHand = Hands{&Inputs[static_cast<std::size_t>(place)], place, OwnPlace == place, OwnPlace == place,
                               PersonName(place)};
        else
            bot.ByHand.reset();
    }
}

Bot& MatchCombatants::PlaceBot(int place)
{
    // Any place other than 1 or 2, including 0, gives Bot3.
    return place == 1 ? Bot1 : place == 2 ? Bot2 : Bot3;
}

const Bot& MatchCombatants::PlaceBot(int place) const
{
    return place == 1 ? Bot1 : place == 2 ? Bot2 : Bot3;
}

std::string MatchCombatants::PersonName(int place) const
{
    // Place indexes Names without a check, so it must lie between 0 and ReplaySeats - 1.
    const std::string& name = Names[static_cast<std::size_t>(place)];
    if (!name.empty())
        return name;
    // For example, place 0 gives "Player" and place 2 gives "Player 3".
    return place == 0 ? "Player" : "Player " + std::to_string(place + 1);
}

void MatchCombatants::NamePeople(const std::array<std::string, ReplaySeats>& names)
{
    Names = names;
    // The status lines are rebuilt at once, so the new names show without waiting for an update.
    ThePlayer.Controls.Name = PersonName(0);
    ThePlayer.RefreshHudLine();
    for (int place = 1; place < ReplaySeats; ++place) {
        Bot& bot = PlaceBot(place);
        if (bot.ByHand)
            bot.ByHand->Name = PersonName(place);
        bot.RefreshHudLine();
    }
}

std::string PlaceName(const MatchCombatants& combatants, int place)
{
    // Place 0 always shows a person's name; any other place does so only while its bit is set in
    // Humans, and otherwise shows its bot's name.
    if (place == 0 || (combatants.Humans & (1u << place)))
        return combatants.PersonName(place);
    return combatants.PlaceBot(place).Name();
}
