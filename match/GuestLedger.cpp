/*
 * Keeps each guest seat's moments and how far each guest has reported them, then answers from that
 * store. Take feeds moments in as Inputs arrive, Fill and AllIn read them for a frame, and Spend
 * discards what a certain frame used.
 */
#include "match/GuestLedger.h"

#include <algorithm>

void GuestLedger::Take(int place, const NetInput& input)
{
    // Seat 0 is not a guest, so it is ignored, as is any seat out of range.
    if (place < 1 || place >= ReplaySeats)
        return;
    Guest& guest = Guests[static_cast<std::size_t>(place)];
    guest.Through = std::max(guest.Through, static_cast<MatchMicros>(input.Through));
    for (const NetMoment& moment : input.Moments)
        if (static_cast<MatchMicros>(moment.Stamp) > guest.Received) {
            guest.Received = static_cast<MatchMicros>(moment.Stamp);
            guest.Moments.Add(moment);
        }
}

void GuestLedger::Fill(FrameRead& read, MatchMicros after, MatchMicros start) const
{
    read.PlaceEvents.clear();
    for (int place = 1; place < ReplaySeats; ++place) {
        const auto s = static_cast<std::size_t>(place);
        // A seat that is not human this frame reads an empty input.
        if (!(read.Humans & (1u << place))) {
            read.Inputs[s] = ReplayInput{};
            continue;
        }
        const PlaceMoments& moments = Guests[s].Moments;
        read.Inputs[s] = moments.InputAt(start, ReplayInput{});
        for (const NetMoment& moment : moments.EventsIn(after, start))
            AddMomentEvents(moment, place, read);
    }
}

bool GuestLedger::AllIn(std::uint8_t places, MatchMicros start) const
{
    for (int place = 1; place < ReplaySeats; ++place)
        if ((places & (1u << place)) && Guests[static_cast<std::size_t>(place)].Through < start)
            return false;
    return true;
}

void GuestLedger::Spend(MatchMicros start)
{
    for (Guest& guest : Guests)
        guest.Moments.Spend(start);
}

bool FrameCertain(MatchMicros start, MatchMicros now, std::size_t uncertain, bool allIn)
{
    // Any one of the three conditions is enough to make the frame certain.
    return allIn || now - start > ConfirmWindowMicros || uncertain > MaxUncertainFrames;
}
