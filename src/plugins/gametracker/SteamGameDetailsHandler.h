// The fourth handler: the store app id of a game installed in a Steam library,
// from the app manifests of the library. Every manifest of a library is read in
// one scan; installations found stay known for later games.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plugins/gametracker/DetailsAbstractHandler.h"

// The largest manifest that is read.
inline constexpr LONGLONG kMaxManifestBytes = 1 << 20;

struct SteamAppEntry {
    int32_t AppId = 0;  // never 0
    CString InstallDir, InstallPath, ManifestName, ManifestPath;
};

class SteamGameDetailsHandler : public DetailsAbstractHandler {
public:
    void Handle(GameFingerprintDetails& details, HANDLE process) override;
    void FindAppId(GameFingerprintDetails& details);
    const std::vector<SteamAppEntry>& KnownApps() const { return m_apps; }

private:
    bool Lookup(const CString& lowerPath, GameFingerprintDetails& details) const;
    void ReadManifest(const CString& fullPath, const CString& fileName);

    static constexpr const wchar_t* kMarker = L"steamapps\\common\\";
    CString m_commonFolder;
    std::vector<SteamAppEntry> m_apps;
};

// The value written in double quotes after the quoted key on the same line; empty when none.
CString GetManifestValue(const std::string& manifest, const wchar_t* key);
// Calls back (full path, name) for every entry of the folder but "." and "..";
// false when the folder cannot be listed.
bool EnumerateFolderFiles(CString folder, const std::function<void(const CString&, const CString&)>& callback);
// The text up to and including the last backslash (from the second character on); empty when none.
CString GetFolderOfPath(const CString& path);
