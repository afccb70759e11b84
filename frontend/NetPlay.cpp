/*
 * Builds this game's network identity from its version and ThisBuild().
 */
#include "frontend/NetPlay.h"

#include "match/MatchRecorder.h"

NetIdentity GameIdentity() { return {BRIMOLUND_VERSION, ThisBuild()}; }
