// The maps derived from BlockGrid: which cells have an open face
// (ExposureGrid) and which lie in shadow (ShadowGrid). Always called together,
// UpdateExposure first.
#pragma once

void UpdateExposure();
void UpdateShadows();
