// What the network screens share: who this game is to other games, and the
// settings of its links (the game's own; tests give theirs: ports the system
// picks, loopback only, short timeouts).
#pragma once

#include "net/LanGames.h"
#include "net/NetEvents.h"
#include "net/NetGuest.h"
#include "net/NetHost.h"

// This game's version and build (ThisBuild()): a host takes only guests of
// both.
NetIdentity GameIdentity();

struct NetPlayOptions {
    NetIdentity Identity = GameIdentity();
    NetHostOptions Host;    // its Port is replaced by the port the player hosts on
    NetGuestOptions Guest;
    LanOptions Lan;         // the announcements of a host, and the join screen's listening
};
