// Pixels from outside a page's own window: what a capture of the screen, a
// window or a game shows. A picture of such a source, or of a scene that shows
// one, goes to full access only.
#pragma once

class CVideoSource;
class CVideoPlaceConfig;

// Whether the source captures the screen, a window or a game.
bool CapturesOutsidePixels(const CVideoSource& source);
// Whether the scene, or a group scene inside it, shows such a source.
bool ShowsOutsidePixels(CVideoPlaceConfig& scene);
