#include "core/PageOrigin.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "core/LocalPaths.h"
#include "core/StringHelpers.h"

namespace {

CString LowerOriginText(CString text)
{
    text.MakeLower();
    return text;
}

const wchar_t* DefaultPortOfScheme(const CString& scheme)
{
    if (scheme == L"http" || scheme == L"ws") return L"80";
    if (scheme == L"https" || scheme == L"wss") return L"443";
    if (scheme == L"ftp") return L"21";
    return nullptr;
}

// "scheme://host[:port]" of an address that has "://" after its scheme.
CString NetworkOrigin(const CString& scheme, const CString& rest)
{
    int end = 0;
    while (end < rest.GetLength() && rest[end] != L'/' && rest[end] != L'?' && rest[end] != L'#' &&
           rest[end] != L'\\')
        ++end;
    CString authority = rest.Left(end);
    authority = authority.Mid(authority.ReverseFind(L'@') + 1);
    CString host = authority, port;
    const int colon = authority.ReverseFind(L':');
    if (colon >= 0 && authority.Find(L']', colon) < 0) {
        host = authority.Left(colon);
        port = authority.Mid(colon + 1);
    }
    host = LowerOriginText(host);
    const wchar_t* standard = DefaultPortOfScheme(scheme);
    if (port.IsEmpty() || (standard && port == standard)) return scheme + L"://" + host;
    return scheme + L"://" + host + L":" + port;
}

// The folder of the program's executable.
CString ExecutableFolderForOrigins()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CString();
    CString folder(path);
    return folder.Left(std::max(folder.ReverseFind(L'\\'), 0));
}

// Whether a canonical path lies in the program's folder or below it.
bool InProgramFolder(const wchar_t* canonical)
{
    const CString folder = ExecutableFolderForOrigins();
    return !folder.IsEmpty() && StartsWithNoCase(canonical, folder + L"\\");
}

bool StartsWithDriveLetter(const CString& path)
{
    return path.GetLength() >= 2 && path[1] == L':' && iswalpha(path[0]);
}

// Whether a path that the file system opens as written ("\\?\") lies in the
// program's folder: it resolves no "." or ".." step and takes no '/' for a
// backslash, so a path with one is not taken for the program's.
bool InProgramFolderAsWritten(const CString& path)
{
    if (path.Find(L'/') >= 0) return false;
    std::vector<CString> steps;
    SplitToVector(steps, path, L'\\');
    for (const CString& step : steps)
        if (step == L"." || step == L"..") return false;
    return InProgramFolder(path);
}

// A network path is the program's own inside the program's folder (which may
// lie on a share itself); elsewhere it is its host's, as "file://host".
CString NetworkPathOrigin(const CString& path, bool asWritten)
{
    const int hostEnd = path.Find(L'\\', 2);
    const CString host = LowerOriginText(hostEnd < 0 ? path.Mid(2) : path.Mid(2, hostEnd - 2));
    if (asWritten) return InProgramFolderAsWritten(path) ? CString(kLocalPageOrigin) : L"file://" + host;
    wchar_t canonical[MAX_PATH];
    if (path.GetLength() < MAX_PATH && PathCanonicalizeW(canonical, path) && InProgramFolder(canonical))
        return kLocalPageOrigin;
    return L"file://" + host;
}

// "\\?\C:\x" and "\\.\C:\x" open the drive path after the prefix, and
// "\\?\UNC\host\x" the network path "\\host\x": each is judged as that
// path, not as one host "?" or "." that every file of the machine shares.
CString WithoutDevicePrefix(const CString& path)
{
    if (!StringStartsWith(path, L"\\\\?\\") && !StringStartsWith(path, L"\\\\.\\")) return path;
    const CString rest = path.Mid(4);
    if (StartsWithDriveLetter(rest)) return rest;
    return StartsWithNoCase(rest, L"UNC\\") ? L"\\\\" + rest.Mid(4) : path;
}

// "file:///c:/folder" of a full path's folder.
CString FolderOrigin(const CString& full)
{
    CString folder = LowerOriginText(full.Left(std::max(full.ReverseFind(L'\\'), 0)));
    folder.Replace(L'\\', L'/');
    return L"file:///" + folder;
}

// The origin of a path: the program's folder, and what lies below it, is the
// program's own. Any other folder of this machine is an origin of its own,
// "file:///c:/folder" (its files, not its subfolders), as a site is: rights
// given to a page there do not follow its browser to the machine's other
// files. A network path is its host's (above).
CString OriginOfPath(const CString& given)
{
    // "\\.\" is resolved before its prefix goes: a ".." step there climbs to
    // the device root, above the drive ("\\.\C:\..\x" opens no file of C:).
    const CString path = WithoutDevicePrefix(StringStartsWith(given, L"\\\\.\\") ? FullPathOf(given) : given);
    // "\\?\" hands the path to the file system as written: no ".." is resolved
    // and a folder name keeps its trailing dots and spaces ("C:\prog.\x" is a
    // file of "prog.", not of "prog"), so it is judged as written.
    if (StringStartsWith(given, L"\\\\?\\")) {
        if (StringStartsWith(path, L"\\\\")) return NetworkPathOrigin(path, true);
        const bool own = path.Mid(2, 1) == L"\\" && InProgramFolderAsWritten(path);
        return own ? CString(kLocalPageOrigin) : FolderOrigin(path);
    }
    if (StringStartsWith(path, L"\\\\")) return NetworkPathOrigin(path, false);
    const CString full = FullPathOf(path);
    if (StringStartsWith(full, L"\\\\")) return NetworkPathOrigin(full, false);
    // A relative form depends on the folder the process happens to be in: it
    // is never taken for one of the program's files.
    const bool qualified = StartsWithDriveLetter(path) && path.GetLength() > 2 && (path[2] == L'\\' || path[2] == L'/');
    if (qualified && InProgramFolder(full)) return kLocalPageOrigin;
    return FolderOrigin(full);
}

// The path a "file:" address names ('rest' follows "file:"): "file:///C:/x" and
// "file://localhost/C:/x" are on this machine, "file://host/share/x" and
// "file:////host/share/x" on another. A query or fragment names no folder.
CString PathOfFileAddress(const CString& rest)
{
    int end = 0;
    while (end < rest.GetLength() && rest[end] != L'?' && rest[end] != L'#') ++end;
    CString path = rest.Left(end);
    path.Replace(L'/', L'\\');
    if (!path.IsEmpty()) {
        std::vector<wchar_t> text(path.GetString(), path.GetString() + path.GetLength() + 1);
        if (SUCCEEDED(UrlUnescapeW(text.data(), nullptr, nullptr, URL_UNESCAPE_INPLACE))) path = text.data();
    }
    int slashes = 0;
    while (slashes < path.GetLength() && path[slashes] == L'\\') ++slashes;
    CString after = path.Mid(slashes);
    if (slashes >= 2 && StartsWithNoCase(after, L"localhost\\") && StartsWithDriveLetter(after.Mid(10))) after = after.Mid(10);
    if (StartsWithDriveLetter(after) || slashes < 2) return after;
    return L"\\\\" + after;
}

// An address without a scheme is a file of the program's folder when one is
// there; anything else the browser fetches from the web ("host/path").
CString RelativeAddressOrigin(const CString& address)
{
    int end = 0;
    while (end < address.GetLength() && address[end] != L'?' && address[end] != L'#') ++end;
    CString path = address.Left(end);
    path.Replace(L'/', L'\\');
    const CString folder = ExecutableFolderForOrigins() + L"\\";
    wchar_t canonical[MAX_PATH];
    if (!path.IsEmpty() && path[0] != L'\\' && folder.GetLength() > 1 &&
        folder.GetLength() + path.GetLength() < MAX_PATH && PathCanonicalizeW(canonical, folder + path) &&
        InProgramFolder(canonical)) {
        const DWORD attributes = GetFileAttributesW(canonical);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return kLocalPageOrigin;
    }
    return NetworkOrigin(L"http", address);
}

} // namespace

CString PageOriginOf(const CString& address)
{
    if (address.IsEmpty() || LowerOriginText(address) == L"about:blank") return CString();
    // "C:/dir/a%20b.html" is how a drive path is handed to the browser: escaped,
    // so a '?' or '#' there is a query or fragment.
    if (StartsWithDriveLetter(address) && address.Mid(2, 1) == L"/") return OriginOfPath(PathOfFileAddress(address));
    if (StartsWithDriveLetter(address) || StringStartsWith(address, L"\\\\")) return OriginOfPath(address);
    // "//host/path" is how a network path is handed to the browser.
    if (StringStartsWith(address, L"//")) {
        CString path = address;
        path.Replace(L'/', L'\\');
        return OriginOfPath(path);
    }
    const int colon = address.Find(L':');
    if (colon <= 0) return RelativeAddressOrigin(address);
    const CString scheme = LowerOriginText(address.Left(colon));
    if (scheme == L"html") return kLocalPageOrigin;
    if (scheme == L"file") return OriginOfPath(PathOfFileAddress(address.Mid(colon + 1)));
    if (address.Mid(colon, 3) != L"://") return scheme + L":";  // data:, javascript: and the like
    const CString origin = NetworkOrigin(scheme, address.Mid(colon + 3));
    static const CString local = NetworkOrigin(L"http", CString(kLocalPageBaseAddress).Mid(7));
    return origin == local ? CString(kLocalPageOrigin) : origin;
}

CString ContentPageOrigin(const CString& content)
{
    if (StringStartsWith(content, L"<")) return kLocalPageOrigin;
    if (StartsWithNoCase(content, L"htmlurl:")) {
        const CString rest = content.Mid(8);
        const int star = rest.Find(L'*');
        return PageOriginOf(star < 0 ? rest : rest.Left(star));
    }
    return PageOriginOf(content);
}
