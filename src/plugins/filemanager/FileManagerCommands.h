// The file manager's entry points as the plug-in DLL exports them: the calls
// named "corvix.FileManager." + verb, answered through one verb table.
#pragma once

#include "interfaces/ScriptPlugin.h"

int FileManagerInit();
int FileManagerInit2(ICorvixScriptDllPropertyBag* bag);
int FileManagerCall(ICorvixScriptDllContext* context, BSTR name, BSTR* arguments, UINT count, BSTR* reply);
void FileManagerDestroy();
// The module is going: ends the processes still listed (contexts kept at process exit).
void FileManagerUnload(bool processExiting);
