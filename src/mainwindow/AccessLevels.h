// The levels a caller of the control surface holds: kAny asks for none, pages
// act at kPage, scene editors at kScenes, the program's own callers at kFull.
#pragma once

#include <cstdint>

namespace access_level {

inline constexpr uint8_t kAny = 0, kPage = 10, kScenes = 20, kFull = 255;

} // namespace access_level
