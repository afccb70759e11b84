// A line a screen shows for a while about something that happened elsewhere:
// why hosting or joining ended (a port taken, a refusal, a host gone). It
// stays for NoticeSeconds or until the player clicks, whichever comes first.
// Pure logic with an injectable clock; the screens draw it (ScreenText.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

class ScreenNotice {
public:
    // Long enough to read a refusal that names two builds.
    static constexpr double NoticeSeconds = 10.0;

    // The time comes from a steady clock unless a test gives its own.
    explicit ScreenNotice(std::function<double()> clock = {});

    // Shows `line` from now, in place of any other; an empty line shows
    // nothing.
    void Show(const std::string& line);

    // Once a pass, with the left button's state: the notice goes when its
    // time is up, or at a click that began after it was shown (a button
    // still held from the screen that ended is not one). True when it went
    // in this call, so the screen redraws.
    bool Update(bool leftHeld);

    bool Visible() const { return Shown.has_value(); }
    const std::string& Line() const { return Text; }

private:
    double Now() const;

    std::function<double()> Clock;
    std::string Text;
    std::optional<double> Shown;
    bool ReleasedSinceShown = false;
};
