#include "match/MatchBanner.h"

#include "app/SharedObjects.h"

namespace {
constexpr unsigned int BannerSize = 35;
constexpr float BannerLeft = 300.0f;
constexpr float BannerTop = 300.0f;
}  // namespace

sf::Text MakeBannerText()
{
    sf::Text banner("", GameFont, BannerSize);
    banner.setPosition(BannerLeft, BannerTop);
    return banner;
}
