#include "frontend/AboutPage.h"

#include "platform/DataFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace {

// The file actions of an opener: input from /dev/null (the game's own input
// is not the opener's to read), every descriptor above the error stream
// closed.
class OpenerActions {
public:
    OpenerActions()
    {
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&Actions, STDERR_FILENO + 1);
    }
    ~OpenerActions() { posix_spawn_file_actions_destroy(&Actions); }
    OpenerActions(const OpenerActions&) = delete;
    OpenerActions& operator=(const OpenerActions&) = delete;
    const posix_spawn_file_actions_t* Get() const { return &Actions; }

private:
    posix_spawn_file_actions_t Actions{};
};

}  // namespace

std::string AboutPagePath()
{
    const std::string page = DataPath("about.html");
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(page, error);
    return error ? page : absolute.string();
}

void AboutPageOpener::Update(bool pressed)
{
    if (pressed && !WasPressed)
        Open();
    WasPressed = pressed;
    Reap();
}

void AboutPageOpener::Open()
{
    std::string opener = AboutOpener;
    std::string page = AboutPagePath();
    char* const arguments[] = {opener.data(), page.data(), nullptr};
    const OpenerActions actions;
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, AboutOpener, actions.Get(), nullptr, arguments, environ);
    if (error != 0) {
        std::fprintf(stderr, "Cannot start \"%s\" for the about page: %s\n", AboutOpener, std::strerror(error));
        return;
    }
    Openers.push_back(child);
}

void AboutPageOpener::Reap()
{
    // Only the openers' own ids are waited for, never any child: nothing
    // else the game started is taken from whoever waits for it.
    const auto finished = [](pid_t child) {
        int status = 0;
        const pid_t result = ::waitpid(child, &status, WNOHANG);
        return result == child || (result < 0 && errno == ECHILD);
    };
    Openers.erase(std::remove_if(Openers.begin(), Openers.end(), finished), Openers.end());
}
