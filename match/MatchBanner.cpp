/*
 * Builds the match banner as empty HUD text at a fixed size and position.
 */
#include "match/MatchBanner.h"

#include "platform/HudText.h"

namespace {
constexpr unsigned int BannerSize = 35;
constexpr float BannerLeft = 300.0f;
constexpr float BannerTop = 300.0f;
}  // namespace

sf::Text MakeBannerText()
{
    return MakeHudText("", BannerSize, BannerLeft, BannerTop);
}
