#include "platform/GameRandom.h"

#include <cstdlib>

std::function<int()> RandomSource;
std::function<void(int)> RandomDrawn;

int GameRand()
{
    const int value = RandomSource ? RandomSource() : std::rand();
    if (RandomDrawn)
        RandomDrawn(value);
    return value;
}
