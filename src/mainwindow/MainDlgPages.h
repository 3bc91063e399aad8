// The main window's page texts: the pages, addresses and window parameters
// stored by key ("html:", "htmlurl:", "htmlparams:"; keys in lower case) under the
// HTML lock, the item and protected properties under their own locks, and the
// page and window options of the page group.
#pragma once

#include <cstdint>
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
    // The value of the item-property or the protected map under its lock; empty
    // when the name has none.
    CString LookUp(const CString& name, bool protectedMap)
    {
        ScopedLock hold(protectedMap ? protectedLock : itemPropertiesLock);
        const std::map<CString, CString>& map = protectedMap ? protectedProperties : itemProperties;
        const auto found = map.find(name);
        return found != map.end() ? found->second : CString();
    }

    CString htmlOverlay;       // "htmloverlay": the page view 0 shows over its frame
    CString sourceHtmlParams;  // "videoitemhtmlparams": XML web-page sources read when they connect
    // The mix preview of view 0: the view it shows, its scale, alpha and border colour.
    int32_t mixPreviewView = 0;
    float mixPreviewScale = 0.25f;
    float mixPreviewAlpha = 0.8f;
    uint32_t mixPreviewBorder = 0xFFFFFF;
    float sourceMouseEventRate = 0;  // "srcmouseeventrate"
    int32_t rememberCameras = 0;     // "remembercams"
    int32_t snapEnable = 0;          // "snapenable"
};
