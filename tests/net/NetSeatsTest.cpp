// The seat rules, as tables of steps: guests sit in the order they joined, a
// fourth is refused, a leaver frees its seat, a guest joining during a match
// waits for the next.
#include "net/NetSeats.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {

enum class Do { Join, Leave, Start, End };

struct Step {
    Do Action;
    int Seat;              // Leave: the seat; Join: the seat expected (0: refused)
    std::uint8_t Taken;    // the lobby's taken seats after the step
    std::uint8_t Playing;  // the seats whose guests play in the match after it
};

struct Story {
    const char* Name;
    std::vector<Step> Steps;
};

void Play(const Story& story)
{
    SCOPED_TRACE(story.Name);
    NetSeats seats;
    int at = 0;
    for (const Step& step : story.Steps) {
        SCOPED_TRACE("step " + std::to_string(at++));
        switch (step.Action) {
        case Do::Join: EXPECT_EQ(seats.Join(), step.Seat); break;
        case Do::Leave: seats.Leave(step.Seat); break;
        case Do::Start: seats.StartMatch(); break;
        case Do::End: seats.EndMatch(); break;
        }
        EXPECT_EQ(seats.Lobby().Taken, step.Taken);
        std::uint8_t playing = 0;
        for (int seat = 1; seat <= NetMaxGuests; ++seat) {
            EXPECT_EQ(seats.Taken(seat), (step.Taken >> (seat - 1)) & 1) << "seat " << seat;
            if (seats.Plays(seat))
                playing |= static_cast<std::uint8_t>(1u << (seat - 1));
        }
        EXPECT_EQ(playing, step.Playing);
        EXPECT_EQ(seats.FreeSeats(), 3 - std::popcount(step.Taken));
    }
}

TEST(NetSeats, Rules)
{
    const Story stories[] = {
        {"guests sit in the order they joined; a fourth is refused",
         {{Do::Join, 1, 0b001, 0}, {Do::Join, 2, 0b011, 0}, {Do::Join, 3, 0b111, 0}, {Do::Join, 0, 0b111, 0}}},
        {"a leaver's seat goes to the next to join",
         {{Do::Join, 1, 0b001, 0},
          {Do::Join, 2, 0b011, 0},
          {Do::Join, 3, 0b111, 0},
          {Do::Leave, 2, 0b101, 0},
          {Do::Join, 2, 0b111, 0},
          {Do::Leave, 1, 0b110, 0},
          {Do::Leave, 3, 0b010, 0},
          {Do::Join, 1, 0b011, 0},
          {Do::Join, 3, 0b111, 0}}},
        {"leaving a free seat, or no seat, changes nothing",
         {{Do::Join, 1, 0b001, 0}, {Do::Leave, 2, 0b001, 0}, {Do::Leave, 0, 0b001, 0}, {Do::Leave, 4, 0b001, 0},
          {Do::Leave, -1, 0b001, 0}}},
        {"a match plays the seated guests; a leaver's place goes on without it",
         {{Do::Join, 1, 0b001, 0},
          {Do::Join, 2, 0b011, 0},
          {Do::Start, 0, 0b011, 0b011},
          {Do::Leave, 1, 0b010, 0b010},
          {Do::End, 0, 0b010, 0}}},
        {"a guest joining during a match waits for the next",
         {{Do::Join, 1, 0b001, 0},
          {Do::Start, 0, 0b001, 0b001},
          {Do::Join, 2, 0b011, 0b001},
          {Do::Leave, 1, 0b010, 0},
          {Do::Join, 1, 0b011, 0},  // the freed seat, waiting too: its place stays a bot
          {Do::End, 0, 0b011, 0},
          {Do::Start, 0, 0b011, 0b011}}},
        {"a full match still refuses a fourth",
         {{Do::Join, 1, 0b001, 0},
          {Do::Join, 2, 0b011, 0},
          {Do::Join, 3, 0b111, 0},
          {Do::Start, 0, 0b111, 0b111},
          {Do::Join, 0, 0b111, 0b111}}},
        {"no guests: a match has none",
         {{Do::Start, 0, 0, 0}, {Do::Join, 1, 0b001, 0}, {Do::End, 0, 0b001, 0}}},
    };
    for (const Story& story : stories)
        Play(story);
}

TEST(NetSeats, TheLobbySaysWhetherAMatchIsOn)
{
    NetSeats seats;
    EXPECT_EQ(seats.Lobby(), (NetLobby{0, false}));
    seats.Join();
    seats.StartMatch();
    EXPECT_TRUE(seats.InMatch());
    EXPECT_EQ(seats.Lobby(), (NetLobby{0b001, true}));
    seats.EndMatch();
    EXPECT_EQ(seats.Lobby(), (NetLobby{0b001, false}));
}

}  // namespace
