#include "plugins/gametracker/SteamGameDetailsHandler.h"

#include <cwchar>
#include <memory>

#include "core/StringHelpers.h"
#include "platform/Handles.h"

namespace {

// A-Z lowered, as the C locale lowers them.
CString LowerAscii(CString text)
{
    for (wchar_t& c : text.Str())
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return text;
}

// The manifest's bytes up to the first zero byte; false when it cannot be read or is too large.
bool ReadManifestText(const CString& path, std::string& text)
{
    UniqueHandle file(::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxManifestBytes) return false;
    text.assign(size_t(size.QuadPart), '\0');
    DWORD read = 0;
    if (!::ReadFile(file.Get(), text.data(), DWORD(text.size()), &read, nullptr)) return false;
    text.resize(read);
    text.resize(strnlen(text.c_str(), text.size()));
    return true;
}

std::string ToThreadAnsi(const wchar_t* text)
{
    const int bytes = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? size_t(bytes) : 1, '\0');
    if (bytes > 0) ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(strnlen(out.c_str(), out.size()));
    return out;
}

} // namespace

CString GetManifestValue(const std::string& manifest, const wchar_t* key)
{
    const std::string quotedKey = "\"" + ToThreadAnsi(key) + "\"";
    const size_t keyAt = manifest.find(quotedKey);
    if (keyAt == std::string::npos) return CString();
    const size_t open = manifest.find('"', keyAt + quotedKey.size());
    if (open == std::string::npos || manifest.find('\n', keyAt) < open) return CString();
    const size_t close = manifest.find('"', open + 1);
    if (close == std::string::npos) return CString();
    return FromUtf8(manifest.data() + open + 1, int(close - open - 1));
}

bool EnumerateFolderFiles(CString folder, const std::function<void(const CString&, const CString&)>& callback)
{
    if (!EndsWith(folder, L"\\")) folder += L'\\';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(folder + L"*", &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        const CString name = found.cFileName;
        if (name != L"." && name != L"..") callback(folder + name, name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return true;
}

CString GetFolderOfPath(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash > 0 ? path.Left(slash + 1) : CString();
}

void SteamGameDetailsHandler::Handle(GameFingerprintDetails& details, HANDLE process)
{
    {
        ScopedLock hold(m_lock);
        FindAppId(details);
    }
    PassOn(details, process);
}

bool SteamGameDetailsHandler::Lookup(const CString& lowerPath, GameFingerprintDetails& details) const
{
    for (const SteamAppEntry& app : m_apps) {
        // The installation's own folder: "Foo" never claims a game in "FooBar".
        const CString folder = LowerAscii(app.InstallPath) + L"\\";
        if (StringStartsWith(lowerPath, folder)) {
            details.process.SteamId = uint32_t(app.AppId);
            return true;
        }
    }
    return false;
}

void SteamGameDetailsHandler::FindAppId(GameFingerprintDetails& details)
{
    const CString path = LowerAscii(details.fileex.FullPath);
    const int marker = path.Find(kMarker);
    if (marker < 0 || Lookup(path, details)) return;
    m_commonFolder = path.Left(marker + int(wcslen(kMarker)) - 1);
    const CString library = GetFolderOfPath(m_commonFolder);
    if (EnumerateFolderFiles(library, [this](const CString& full, const CString& name) { ReadManifest(full, name); }))
        Lookup(path, details);
}

void SteamGameDetailsHandler::ReadManifest(const CString& fullPath, const CString& fileName)
{
    if (fileName.Find(L".acf") < 1) return;
    std::string text;
    if (!ReadManifestText(fullPath, text)) return;
    const CString installDir = GetManifestValue(text, L"installdir");
    if (installDir.IsEmpty()) return;
    SteamAppEntry app;
    app.InstallDir = installDir;
    app.InstallPath = m_commonFolder + L"\\" + installDir;
    app.AppId = int32_t(ParseLong(GetManifestValue(text, L"appid")));
    if (app.AppId == 0) return;
    for (const SteamAppEntry& known : m_apps)
        if (known.InstallPath == app.InstallPath) return;
    app.ManifestName = fileName;
    app.ManifestPath = fullPath;
    m_apps.push_back(std::move(app));
}
