#include "match/NetMatch.h"

#include "match/MatchLoop.h"

void RunHostedMatch(NetHost& host, float startX, float startZ, const std::string& recordAs)
{
    (void)host;
    RunMatch(startX, startZ, recordAs);
}

GuestMatchResult RunGuestMatch(NetGuest& guest, const NetStart& start)
{
    (void)guest;
    (void)start;
    return {GuestMatchEnd::HostLeft, "The host has left the game."};
}
