// The game tracker's three entry points, as the plug-in DLL exports them.
#pragma once

#include "interfaces/ScriptPlugin.h"

int GameTrackerInit();
int GameTrackerCall(ICorvixScriptDllContext* context, BSTR name, BSTR* arguments, UINT count, BSTR* reply);
void GameTrackerDestroy();
