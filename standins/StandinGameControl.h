#pragma once

#include <objbase.h>

namespace standin {
// "gamecontrol": the game-source control component. Each operation the program
// uses journals its arguments ("Connect(pid, id, callback|null)", "BeginControl(0)",
// "EndControl(0)", "SetControlledWindow(h)", "SetCursor(id)", "SetSystemCursor(id)",
// "SetCursorModule(path)", null texts as "null") and answers S_OK, or an
// "hr:<Operation>" failure. FindObject("callback") gives the callback the last
// Connect handed over (none after a Connect without one), for a test to call it
// back from a thread as the component does.
HRESULT CreateGameSourceControl(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
