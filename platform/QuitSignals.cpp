#include "platform/QuitSignals.h"

#include <csignal>

namespace {

constexpr int QuitSignalKinds[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t QuitRequested = 0;

// Async-signal-safe: a store to a sig_atomic_t and sigaction calls. Every
// quit signal is given back its default effect at once, so that the next one
// of any of the three kinds ends a game that is slow to end; while this runs
// the three are blocked (the action's mask), and one that arrives meanwhile
// is delivered after it, with its default effect too.
extern "C" void RecordQuitRequest(int)
{
    QuitRequested = 1;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int signal : QuitSignalKinds)
        sigaction(signal, &fallback, nullptr);
}

}  // namespace

void InstallQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = RecordQuitRequest;
    sigemptyset(&action.sa_mask);
    for (const int signal : QuitSignalKinds)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : QuitSignalKinds)
        sigaction(signal, &action, nullptr);
}

bool TakeQuitRequest()
{
    if (!QuitRequested)
        return false;
    QuitRequested = 0;
    return true;
}
