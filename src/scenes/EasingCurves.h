// The named easing curves of preset transitions: a process-wide table from an
// exact, case-sensitive 8-bit name ("easeInQuad" ... "easeInOutBounce") to a
// curve over the linear progress 0..1. There is no linear entry: an unknown or
// empty name means the progress stays linear.
#pragma once

#include <map>
#include <string>

using EasingCurve = double (*)(double);
using EasingMap = std::map<std::string, EasingCurve>;

// Fills 'map' with the thirty curves.
void BuildEasingMap(EasingMap& map);

// The process-wide table, built once before first use.
const EasingMap& GetEasingMap();

// The curve of that name, or null.
EasingCurve FindEasingCurve(const char* name);
