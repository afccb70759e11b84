// The one frame loop of a match: every way of playing a match runs its
// frames here, whatever gives the frames and whoever is told about them.
// Owned by the match.
//
// A source gives each frame what it reads: the live window and its clock
// (RunMatch), a recording (the check of a recording and its playback), a
// script (the tools and tests). Sinks are told what each frame read and left:
// the recorder, the check against a recording, a test. A view, when there is
// one, draws the frames in MainWindow; without one (the check, the tools) a
// frame advances exactly as a drawn one does.
#pragma once

#include "match/Match.h"
#include "match/MatchFrame.h"

#include <SFML/Graphics/Text.hpp>
#include <SFML/Window/Event.hpp>

#include "replay/ReplayRecording.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class BloomEffect;

// What a frame read, as its source fills it in step 1.
struct FrameRead {
    // The window events for the match's rules (ApplyMatchEvent), in the order
    // handled; the window's own rules (HandleWindowEvent) are the source's.
    std::vector<sf::Event> Events;
    // After them, whether the window has the keyboard (SettleFocus); a
    // recorded frame keeps the answer among its events and says false.
    bool WindowHasFocus = false;
    // Whether steps 2 to 6 draw the frame: a source that runs behind the
    // time it keeps skips them to catch up.
    bool Draw = true;
    // Whether this screen's player is at its window, for the view's edge
    // scrolling, when the source knows it better than the frame's events (a
    // network guest's own window; the events are the host's).
    std::optional<bool> PlayerThere;
    // Who plays which place and what they do (MatchCombatants::TakeHands):
    // the player's place always; the others when a network guest plays them.
    std::uint8_t Humans = 1;
    std::array<ReplayInput, ReplaySeats> Inputs{};
    // The other screens' pause presses and absences in network play
    // (ApplyPlaceEvent), after the window's events.
    std::vector<ReplayEvent> PlaceEvents;
    // A frame ahead of what is certain (network play): a win in it ends
    // nothing; the source ends the match when its certain frames do.
    bool Predicted = false;
    // The frame is only shown: the match does not advance, no time passes,
    // no sink is told (a playback held by its viewer). Events then holds the
    // window events the source took, which only tell that the picture may
    // have changed.
    bool Hold = false;
};

struct FrameSource {
    // Step 1: the frame's events and every person's input (and, for a
    // recording, the rand() values the frame draws; for the viewer's camera,
    // GameInput). False when there is no further frame (the window closed,
    // the recording ended).
    std::function<bool(FrameRead&)> Read;
    // Step 7: the frame's duration in seconds, taken after it was presented.
    std::function<float()> Seconds;
};

// What the sinks are told after each frame.
struct FrameDone {
    int Frame = 0;              // 0 for the match's first
    const FrameRead& Read;      // what the source gave
    float FrameSeconds = 0.0f;
    const MatchEventState& Events;  // the pause the frame ran in and the events it kept
    const MatchCombatants& Combatants;
    const std::string& Line;    // the banner's line the next frame shows
    bool Over = false;          // a winner's two seconds are up
    const std::vector<std::int32_t>& Randoms;  // every value drawn through GameRand in the frame
};
// False leaves the loop after this frame.
using FrameSink = std::function<bool(const FrameDone&)>;

// What a sink is told of a frame that `match` just stepped (outside the
// loop: network play's certain frames).
FrameDone DoneOf(const Match& match, int frame, const FrameRead& read, float seconds);

// Where the frames are drawn: MainWindow, with the match's effect. A paused
// match whose view stands still is not drawn again until something changes
// (ScreenRedraw), so that a paused game idles.
struct FrameView {
    BloomEffect* Bloom = nullptr;
    bool Paced = true;  // PresentFrame paces to the display; a playback keeps its own time
    const sf::Drawable* Caption = nullptr;  // drawn over the picture (a playback says it is one)
    std::function<void()> BeforePresent;  // a test's look at the finished picture
};

struct MatchFramesResult {
    int Frames = 0;     // frames played (held ones not counted)
    int Winner = -1;    // the winner when the match was won: 0 the player, 1..3 that place
    bool SourceEnded = false;  // left because the source gave no further frame
};

// Plays frames of `match` until it is won, the source ends or a sink says
// stop.
MatchFramesResult PlayMatchFrames(Match& match, FrameSource& source, const std::vector<FrameSink>& sinks,
                                  FrameView* view);

// Draws the match as it stands into the back buffer (the banner's line, and
// under it who paused), unpresented; false when the window is closed.
bool DrawMatch(Match& match, BloomEffect& bloom);

// A match played without a window by a script, through the same loop: before
// each frame `next` sets the frame's events in `read` and the player's input
// in GameInput (the others' in `read`) and gives its duration in seconds, or a negative value
// when there is no further frame; the sinks are told as always. For the
// tools, the benchmarks and the tests that play whole matches.
MatchFramesResult SimulateMatchFrames(Match& match, const std::function<float(FrameRead&)>& next,
                                      const std::vector<FrameSink>& sinks = {});
