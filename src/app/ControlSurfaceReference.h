// The reference of the control surface (docs/control-surface.md), written from
// the tables the program dispatches by, so that it says what the program does.
#pragma once

#include <string>

// The whole document, UTF-8 with "\n" line ends.
std::string ControlSurfaceReference();
