// Loading script plug-in DLLs: their paths made canonical, the code signature
// checked on the very file that is then loaded, and the process-wide count of
// loads per module so that a DLL shared by several lists is initialised and
// destroyed once.
#pragma once

#include <windows.h>

#include "interfaces/ScriptPlugin.h"
#include "platform/String.h"

// A relative path under a non-empty base folder is joined to it; the result has
// "." and ".." removed. Other paths come back unchanged. A result too long for
// a path comes back empty (such a piece never loads; it is never cut short).
CString CanonicalizeDllPath(const wchar_t* path, const wchar_t* baseFolder);

// A library a page may have probed for its version: a plug-in named inside the
// plug-in folder (a relative path that names no root or drive and climbs no
// folder with ".."), or, for a page that holds the plug-in grant, a library on
// this machine's drives. Network and device paths, and names of devices
// ("NUL", "COM1.dll"), are never the page's to open.
bool PageMayProbeDll(const wchar_t* path, bool granted);

// The signature policy of one load.
struct PluginSignaturePolicy {
    bool allowUnsigned = false;      // no check at all
    bool requireMakerSigner = false; // the signer must be the program's maker
};

// Loads the DLL at 'path' (a relative path is the program folder's). The file is
// held open against writers and deleters from the signature check until the
// module is mapped, every folder of the path it resolves to is held against
// renames, and that resolved path is the one loaded; the module must be that
// very file. Null when the check or the load fails, or a folder of the path is
// a junction or a link; then 'failure', when given, says why (the system's
// error, the signature check's verdict, or E_ACCESSDENIED for a refused path).
HMODULE LoadCheckedLibrary(const wchar_t* path, const PluginSignaturePolicy& policy, HRESULT* failure = nullptr);
// For tests: called with the full path between the signature check and the
// load, while the checked file is held; null removes it.
using PluginLoadGapHook = void (*)(const wchar_t* path);
void SetPluginLoadGapHook(PluginLoadGapHook hook);

// The process-wide registry of loaded plug-in modules. The first load of a
// module runs its initialiser (the bag one when there is one); false, and the
// module not registered, when it refuses. Later loads only count.
bool RegisterPluginLoad(HMODULE module, CorvixScriptPluginInitFn init, CorvixScriptPluginInit2Fn init2,
                        ICorvixScriptDllPropertyBag* bag);
// Undoes one load; the last one runs the destroy function. A module the registry
// does not know is destroyed at once.
void ReleasePluginLoad(HMODULE module, CorvixScriptPluginDestroyFn destroy);
