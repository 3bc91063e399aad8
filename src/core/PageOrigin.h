// Who a page is: the program's own (local) or the origin of the site, folder
// or machine it comes from. HTML dialogs and web-page sources judge pages by it.
#pragma once

#include "platform/String.h"

inline constexpr wchar_t kLocalPageOrigin[] = L"local";
// Who a page without an origin is when it calls (a blank page, inline content
// without a base): no origin yields it, no grant is given to it, and it is not
// the program's own, which the empty identity names.
inline constexpr wchar_t kNoOriginIdentity[] = L"null";
// The address inline pages of the program load under.
inline constexpr wchar_t kLocalPageBaseAddress[] = L"http://127.0.0.1/";

// kLocalPageOrigin for the program's pages ("html:", files in or below the
// program's folder by drive path, file address or network path, relative
// addresses of files that are there, the local base address);
// "file:///c:/folder" for the files of any other folder of this machine (one
// origin a folder, its subfolders apart); "scheme://host[:port]" (default port
// left out) for web pages and for other relative addresses, which the browser
// fetches as "http://host/path";
// "file://host" for another machine's files ("\\host\..", "//host/.."),
// "scheme:" for other addresses; empty for "about:blank" and no address.
CString PageOriginOf(const CString& address);
// The origin the browser shows content a source stores at: inline pages load
// under the local base address, an "htmlurl:" page under its base, an address
// at its own origin.
CString ContentPageOrigin(const CString& content);
