// The about page, "about.html" in the working directory, shown by the
// desktop's opener.
#pragma once

// Runs the fixed command line "xdg-open about.html" through the shell and
// waits for it to return. Its result is ignored: a missing page or opener
// costs at most a line from the shell on the error stream.
void OpenAboutPage();
