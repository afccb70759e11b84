#include "match/FrameLoop.h"

#include "match/MatchBanner.h"
#include "match/MatchRecorder.h"
#include "platform/Camera.h"
#include "platform/GameWindow.h"
#include "platform/ScreenRedraw.h"
#include "platform/SharedObjects.h"

namespace {

// The banner and the line under it, made once and set from the match's
// lines before each picture.
class BannerLines {
public:
    BannerLines() : Banner(MakeBannerText()), Under(MakeBannerText())
    {
        Under.setCharacterSize(UnderSize);
        Under.move(0.0f, UnderGap);
    }

    void Set(const Match& match)
    {
        SetIfChanged(Banner, match.Line);
        SetIfChanged(Under, PausedByLine(match));
    }

    sf::Text Banner;
    sf::Text Under;

private:
    static constexpr unsigned UnderSize = 22;
    static constexpr float UnderGap = 45.0f;

    static void SetIfChanged(sf::Text& text, const std::string& line)
    {
        if (text.getString() != line)
            text.setString(line);
    }
};

// Steps 2 to 6 of a frame that has a view: the picture of the current state
// with the line left by the previous frame, presented; or, for a paused
// match whose view stands still, only the wait for the display's next frame.
class FramePicture {
public:
    explicit FramePicture(FrameView& view) : View(view) {}

    // `quiet`: the frame changes nothing on its own (a paused frame without
    // events); it is still when the view has not moved since it was drawn.
    void Show(Match& match, bool draw, bool quiet)
    {
        const bool still = quiet && SceneCamera == DrawnView;
        if (!draw || !Redraw.Due(!still)) {
            if (draw)
                WaitFrame();
            return;
        }
        if (!DrawMatch(match, *View.Bloom))
            return;
        if (View.Caption)
            DrawOverlay(*View.Caption);
        if (View.BeforePresent)
            View.BeforePresent();
        PresentFrame(View.Paced);
        DrawnView = SceneCamera;
    }

private:
    FrameView& View;
    ScreenRedraw Redraw;
    Camera DrawnView;
};

}  // namespace

FrameDone DoneOf(const Match& match, int frame, const FrameRead& read, float seconds)
{
    return FrameDone{frame, read, seconds, match.Events, match.Combatants, match.Line, match.Over, match.Randoms};
}

bool DrawMatch(Match& match, BloomEffect& bloom)
{
    static std::optional<BannerLines> lines;
    if (!lines)
        lines.emplace();
    lines->Set(match);
    const bool under = !lines->Under.getString().isEmpty();
    return DrawMatchFrame(match.Combatants, bloom, lines->Banner, under ? &lines->Under : nullptr);
}

MatchFramesResult PlayMatchFrames(Match& match, FrameSource& source, const std::vector<FrameSink>& sinks,
                                  FrameView* view)
{
    MatchFramesResult result;
    std::optional<FramePicture> picture;
    if (view)
        picture.emplace(*view);

    // Each frame, in this order:
    //  1. events and input, from the source; the match's rules on the events
    //     (P, Space and Escape flip the pause; a lost focus pauses);
    //  2-6. the picture of the current state with the line the previous
    //     frame left, presented (when there is a view and the source draws);
    //  7. the frame's duration, from the source;
    //  8. the camera follows or scrolls;
    //  9-12. unless paused, the combatants and bullets advance by that
    //     duration, the hits are resolved and the winner checked, leaving the
    //     next frame's line on the banner;
    //  13. the sinks are told; the loop goes on unless the match is won, a
    //     sink says stop or the source gives no further frame.
    for (;;) {
        FrameRead read;
        if (!source.Read(read)) {
            result.SourceEnded = true;
            break;
        }
        if (read.Hold) {
            if (picture)
                picture->Show(match, read.Draw, read.Events.empty());
            continue;
        }
        match.Begin(read);
        if (picture)
            picture->Show(match, read.Draw, match.Events.Paused && match.Events.Handled.empty());

        const float frameSeconds = source.Seconds();
        const bool playerThere = read.PlayerThere.value_or(match.Events.Presence.PlayerThere());
        const bool over = match.Advance(frameSeconds, playerThere);

        const FrameDone done{result.Frames, read, frameSeconds, match.Events, match.Combatants, match.Line,
                             over, match.Randoms};
        ++result.Frames;
        const bool ends = over && !read.Predicted;
        bool goOn = !ends;
        for (const FrameSink& sink : sinks)
            goOn = sink(done) && goOn;
        if (ends)
            result.Winner = match.Winner;
        if (!goOn)
            break;
    }
    return result;
}

MatchFramesResult SimulateMatchFrames(Match& match, const std::function<float(FrameRead&)>& next,
                                      const std::vector<FrameSink>& sinks)
{
    float seconds = 0.0f;
    FrameSource script{[&](FrameRead& read) {
                           seconds = next(read);
                           read.Inputs[0] = NoteInput(*GameInput);
                           return seconds >= 0.0f;
                       },
                       [&seconds] { return seconds; }};
    return PlayMatchFrames(match, script, sinks, nullptr);
}
