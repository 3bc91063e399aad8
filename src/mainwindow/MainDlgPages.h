// The main window's page texts: the pages, addresses and window parameters
// stored by key ("html:", "htmlurl:", "htmlparams:"; keys in lower case) under the
// HTML lock, and the protected properties ("protectedprop:") under their own.
#pragma once

#include <map>

#include "platform/CriticalSection.h"
#include "platform/String.h"

struct MainDlgPages {
    CriticalSection lock;                 // guards html, urls and params
    std::map<CString, CString> html;      // key -> page (inline HTML or a location)
    std::map<CString, CString> urls;      // key -> address
    std::map<CString, CString> params;    // key -> window parameters
    CriticalSection protectedLock;
    std::map<CString, CString> protectedProperties;
    CriticalSection itemPropertiesLock;
    std::map<CString, CString> itemProperties;  // "videoitemprop:" (keys in lower case)
};
