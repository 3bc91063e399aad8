// The main window's menu (resource 128): the places of its submenus and the
// commands the program checks, enables or handles by number.
#pragma once

#include <windows.h>

namespace main_menu {

constexpr int kViewMenu = 1, kResolutionMenu = 0, kFrameRateMenu = 1, kTransitionMenu = 2;

constexpr UINT kAddBitmapCommand = 32773;
constexpr UINT kCustomResolutionCommand = 32778;
constexpr UINT kHighlightCommand = 32779;
constexpr UINT kCustomFrameRateCommand = 32781;
constexpr UINT kDevOutCommand = 32783;
constexpr UINT kSkypeCommand = 32785;
constexpr UINT kUpdateCommand = 32794;
constexpr UINT kNoTransitionCommand = 32796;
constexpr UINT kBuyTransitionsCommand = 32797;

} // namespace main_menu
