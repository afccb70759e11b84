// Records the scripted matches whose recordings the tests keep
// (tests/replay/golden/<map>.replay) and check with --check-replay: one on
// Canyon and one on Island, played without a window through the match's own
// frame loop and recorder, with a scripted player. Every run gives the same
// matches; they must be recorded anew when the rules of a match change on
// purpose (the README says how).
// Usage: make_golden_replays <folder>
#include "combat/Bullet.h"
#include "combat/Player.h"
#include "match/FrameLoop.h"
#include "match/Match.h"
#include "match/MatchFrame.h"
#include "match/MatchRecorder.h"
#include "platform/GameRandom.h"
#include "platform/SharedObjects.h"
#include "world/DerivedMaps.h"
#include "world/MapRecipes.h"
#include "world/WorldGrids.h"

#include <SFML/Graphics/Text.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr int Frames = 720;                // 12 s at 60 frames a second
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr float Tau = 6.2831853f;

// What the scripted player does in frame `i`: walks a square in legs of a
// second, fires at a pointer circling the middle, blasts every three
// seconds; pauses with P for half a second at 4 s; loses the focus at 8 s
// (the match pauses) and resumes with Space half a second later.
void ScriptFrame(int i, ReplayInput& input, std::vector<sf::Event>& events)
{
    static const std::uint8_t Legs[] = {ReplayKeyW, ReplayKeyD, ReplayKeyS, ReplayKeyA};
    input.Keys = Legs[(i / 60) % 4];
    const float angle = Tau * static_cast<float>(i) / 90.0f;
    input.MouseX = 400 + static_cast<int>(std::lround(120.0f * std::cos(angle)));
    input.MouseY = 300 + static_cast<int>(std::lround(90.0f * std::sin(angle)));
    input.Buttons = ReplayButtonLeft | ((i % 180) == 90 ? ReplayButtonRight : 0);
    auto key = [&events](sf::Keyboard::Key code) {
        sf::Event event{};
        event.type = sf::Event::KeyPressed;
        event.key.code = code;
        events.push_back(event);
    };
    if (i == 240 || i == 270)
        key(sf::Keyboard::P);
    if (i == 480) {
        sf::Event lost{};
        lost.type = sf::Event::LostFocus;
        events.push_back(lost);
    }
    if (i == 510)
        key(sf::Keyboard::Space);
}

bool Record(const MapRecipe& recipe, const std::filesystem::path& file)
{
    GameRandom.State = SeededRandomState(1);  // the same tints every run
    ClearBullets();
    ApplyRecipe(recipe);
    Match match(recipe.StartX, recipe.StartZ);
    std::filesystem::remove(file);
    MatchRecorder recorder(recipe.Name, recipe.StartX, recipe.StartZ, file.string());
    if (!recorder.Recording())
        return false;
    // The script as the match's frame source: no window, frames of a
    // sixtieth of a second.
    int frame = 0;
    const MatchFramesResult result = SimulateMatchFrames(
        match,
        [&frame](FrameRead& read) {
            if (frame == Frames)
                return -1.0f;
            ReplayInput input;
            ScriptFrame(frame++, input, read.Events);
            SetInput(input, *GameInput);
            return FrameSeconds;
        },
        {recorder.Sink()});
    recorder.Finish(result.Winner >= 0 ? result.Winner : ReplayClosed, match.Combatants);
    std::cout << file.string() << ": " << recorder.Path() << " written\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: make_golden_replays <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    AllocateWorldGrids();
    PlayerSavesLevel = false;
    bool written = true;
    for (const MapRecipe* recipe : {&CanyonRecipe, &IslandRecipe})
        written &= Record(*recipe, folder / (std::string(recipe->Name) + ".replay"));
    return written ? 0 : 1;
}
