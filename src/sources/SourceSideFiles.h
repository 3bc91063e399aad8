// Settings a page or movie source finds before it connects: the main window's
// cookie parameters for pages and the side files next to the page or movie.
#pragma once

#include <cstdint>

#include "platform/String.h"

class CVideoSource;

// Bits of "BrowserCookieFlags".
enum BrowserCookieFlag : int32_t {
    kCookiePersist = 1,
    kCookieUsePath = 2,
    kCookieLocalRequestContext = 4,
};

inline void SetCookieFlag(int32_t& flags, int32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// The root attributes "cookiepath", "cookiepersist" and "localrequestctx" of the
// main window's page parameters; a text that is not XML changes nothing.
void ApplyPageCookieParams(CVideoSource& source, const CString& xml);
// The config side file and the settings document of the source's path.
void LoadPageSideFiles(CVideoSource& source);
