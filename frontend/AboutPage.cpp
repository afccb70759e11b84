#include "frontend/AboutPage.h"

#include <cstdlib>

void OpenAboutPage()
{
    // A constant command: no outside input reaches the shell.
    const int ignored = std::system("xdg-open about.html");
    static_cast<void>(ignored);
}
