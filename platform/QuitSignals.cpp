#include "platform/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t QuitRequested = 0;

// Async-signal-safe: one store to a sig_atomic_t.
extern "C" void RecordQuitRequest(int) { QuitRequested = 1; }

}  // namespace

void InstallQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = RecordQuitRequest;
    sigemptyset(&action.sa_mask);
    // The handler is taken back when it runs: the next signal, while the
    // game is still ending, has the signal's default effect.
    action.sa_flags = SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool TakeQuitRequest()
{
    if (!QuitRequested)
        return false;
    QuitRequested = 0;
    return true;
}
