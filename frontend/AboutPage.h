// The about page, "about.html" among the data files, shown by the desktop's
// opener. Owned by the front end: the main menu's "About" comes here.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The opener, looked up in PATH.
inline constexpr const char* AboutOpener = "xdg-open";

// The page's path as the opener gets it: the data file "about.html" (DataPath)
// made absolute, so that it names the same file whatever the opener's
// working directory and can never be read as an option.
std::string AboutPagePath();

// Opens the page once per press of "About" without ever waiting for the
// opener: a press starts "xdg-open <AboutPagePath()>" in the background
// (posix_spawnp with that fixed argument list, no shell; its input from
// /dev/null, no descriptor of the game beyond the error and output streams),
// and the menu goes on drawing while a slow opener or the browser it waits
// for runs. Openers that have finished are reaped in the next pass.
class AboutPageOpener {
public:
    AboutPageOpener() = default;
    AboutPageOpener(const AboutPageOpener&) = delete;
    AboutPageOpener& operator=(const AboutPageOpener&) = delete;

    // Called once per menu pass with whether "About" is pressed in it: a
    // press that begins in this pass (not pressed in the pass before) opens
    // the page, and a held button opens nothing more. Then reaps.
    void Update(bool pressed);

    // Reaps the openers that have finished, without waiting: for a pass
    // that draws nothing and so knows nothing of the button.
    void Reap();

    // Openers started and not yet seen to finish.
    int Running() const { return static_cast<int>(Openers.size()); }

private:
    void Open();

    bool WasPressed = false;
    std::vector<pid_t> Openers;
};
