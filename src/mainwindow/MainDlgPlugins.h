// The main window's script plug-in state: the host context of the shell page, the
// eye-tracker callback and the property bag under the host lock; the default and
// the named script contexts; the black lists of the control surface.
#pragma once

#include <atomic>
#include <map>

#include "app/GlobalScriptContext.h"
#include "interfaces/ScriptPlugin.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "mainwindow/TobiiCB.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

struct MainDlgPlugins {
    CriticalSection hostLock;  // guards the next three; host calls run outside it
    ComPtr<ICorvixHostContext> hostContext;
    ComPtr<CTobiiCB> tobii;
    ComPtr<ICorvixScriptDllPropertyBag> propertyBag;

    ComPtr<CGlobalScriptContext> publicContext;    // "CorvixScriptPlugin.dll", maker-signed only
    ComPtr<CGlobalScriptContext> internalContext;  // "CorvixScriptPluginInternal.dll"
    CriticalSection contextsLock;                  // guards the two maps and the two options below
    std::map<CString, ComPtr<CGlobalScriptContext>> namedContexts;
    std::map<CString, CString> contextParams;      // "globalscriptparams:" by context name
    int32_t dllAllowUnsigned = 0;                  // "globalscriptdllallownotsigned"; under contextsLock
    CString dllBaseFolder;                         // "globalscriptdllpath"; under contextsLock

    int32_t grantAll = 0;                 // "dllgrantall": pages need no grant of their own
    std::atomic<int32_t> enableCrypt{1};  // "enablecrypt": off, pages' texts pass unencrypted

    // Names refused at every level (an entry ending in ':' refuses a prefix).
    BlackList blacklistGet, blacklistPut, blacklistFunc;
};
