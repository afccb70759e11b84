// The signals that ask the game to end (SIGTERM at logout or from kill,
// SIGINT from a terminal's Ctrl+C, SIGHUP when the terminal goes): each ends
// the game as the window's close box does, so the window is closed (a
// full-screen mode switch is undone) and every screen unwinds, and the
// program exits with status 0. The handler only records the request;
// PollWindowEvent hands it out as a close request. Once one of the three has
// arrived, a second of any of the three kinds (the same or another) has its
// default effect, so a game that does not end can still be ended from
// outside.
#pragma once

// Installs the handler for SIGTERM, SIGINT and SIGHUP.
void InstallQuitSignals();

// True once such a signal has arrived and its close request has not yet
// been taken; taking it clears it.
bool TakeQuitRequest();
