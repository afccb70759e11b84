// Craters made during a match: the terrain edit followed at once by the
// derived maps brought up to date, so the next world pass draws the new open
// faces and shadows. Bullets and blasts both go through here.
#pragma once

// The cell index of a crater centre coordinate, truncated toward zero. Values
// far outside the grid are first pulled in to +-1000, which changes no crater
// of the radii in use (the ball stays outside the grid) and keeps the
// conversion defined for any position a long frame can produce.
int CraterCentreIndex(float coordinate);

// CarveCrater, then the derived maps brought up to date over what it
// changed: the same maps as UpdateExposure then UpdateShadows would give.
void BlowCrater(int x, int layer, int z, float radius);
