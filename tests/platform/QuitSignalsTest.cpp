// The quit signals, each in a child process of its own (a signal's default
// effect ends the process it reaches): the first of SIGTERM, SIGINT and
// SIGHUP only asks the game to end, and a second one of any of the three
// kinds, the request taken or not, has its default effect.
#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

constexpr int Kinds[] = {SIGTERM, SIGINT, SIGHUP};

// What a child that was not ended by a signal says by its status.
constexpr int Survived = 0;
constexpr int NotRecorded = 2;  // the first signal gave no close request
constexpr int TakenTwice = 3;   // the request could be taken again

// Runs `body` in a child with the quit signals installed and none of them
// blocked; the child's wait status. Only async-signal-safe calls are made in
// the child (the test program may have threads).
template <typename Body>
int InChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        sigset_t quits;
        sigemptyset(&quits);
        for (const int kind : Kinds)
            sigaddset(&quits, kind);
        sigprocmask(SIG_UNBLOCK, &quits, nullptr);
        InstallQuitSignals();
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

std::string Name(int signal) { return strsignal(signal); }

std::string Described(int status)
{
    if (WIFSIGNALED(status))
        return "ended by " + Name(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exited with " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

}  // namespace

TEST(QuitSignals, TheFirstSignalOfEachKindIsOneCloseRequest)
{
    for (const int first : Kinds) {
        const int status = InChild([first] {
            std::raise(first);
            if (!TakeQuitRequest())
                return NotRecorded;
            return TakeQuitRequest() ? TakenTwice : Survived;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Survived) << Name(first) << ": " << Described(status);
    }
}

// Every pair of kinds, the same one twice among them: the second signal ends
// the process as it would a program that never installed a handler, whether
// the game has taken the first one's request yet or not.
TEST(QuitSignals, ASecondSignalOfAnyKindHasItsDefaultEffect)
{
    for (const bool taken : {false, true})
        for (const int first : Kinds)
            for (const int second : Kinds) {
                const int status = InChild([first, second, taken] {
                    std::raise(first);
                    if (taken && !TakeQuitRequest())
                        return NotRecorded;
                    std::raise(second);
                    return Survived;
                });
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == second)
                    << Name(first) << " then " << Name(second) << (taken ? ", the request taken" : ", pending")
                    << ": " << Described(status);
            }
}
