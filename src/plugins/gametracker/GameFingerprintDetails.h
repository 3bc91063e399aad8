// The record that describes one running game: its executable file, the file's
// version texts and signer, its process, the window values the caller gave,
// its store id and icon, and the processes and modules around it. It writes
// itself as the fingerprint document and as four hashes over fixed selections
// of its values.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/String.h"

class ISerializeJSON {
public:
    virtual ~ISerializeJSON() = default;
    // The record: the whole document. A part: its members without the braces.
    virtual CString ToJSON() const = 0;
};

class GameFingerprintDetails : public ISerializeJSON {
public:
    using Flag = int32_t;  // nonzero = set

    struct File : ISerializeJSON {
        CString FileDescription, FileVersion, ProductName, ProductVersion, LegalCopyright, OriginalFilename, Filename;
        int64_t Size = 0;
        CString CompanyName, InternalName, Comments, LegalTrademarks;
        Flag IsPrivateBuild = 0, IsSpecialBuild = 0, IsPreRelease = 0, IsDebug = 0, IsPatched = 0;
        CString ToJSON() const override;
    };
    struct FileEx : ISerializeJSON {
        CString FullPath;
        CString ToJSON() const override;
    };
    struct DigitalSignature : ISerializeJSON {
        CString Subject, Issuer;
        CString ToJSON() const override;
    };
    struct Process : ISerializeJSON {
        CString CommandLine;
        Flag Is64Bit = 0;
        uint32_t SteamId = 0;
        CString IntegrityLevel;
        CString ToJSON() const override;
    };
    struct Game : ISerializeJSON {
        CString GapiType, Title, Icon64;
        CString ToJSON() const override;
    };
    struct GameEx : ISerializeJSON {
        uint32_t Width = 0, Height = 0, Flags = 0;
        CString ToJSON() const override;
    };
    struct RelatedFile : ISerializeJSON {
        RelatedFile() = default;
        RelatedFile(CString originalFilename, CString filename)
            : OriginalFilename(std::move(originalFilename)), Filename(std::move(filename)) {}
        CString OriginalFilename, Filename;
        CString ToJSON() const override;
    };
    static constexpr size_t kHashCount = 4;

    uint32_t ProcessId = 0;
    FILETIME StartTime{};
    uint64_t WindowHandle = 0;  // 0 = none
    File file;
    FileEx fileex;
    DigitalSignature signature;
    Process process;
    Game game;
    GameEx gameex;
    std::vector<RelatedFile> parent, children, siblings, modules;

    CString ToJSON() const override;
    // The four texts the hashes are made of, from the raw values.
    std::array<CString, kHashCount> GetHashInputs() const;
    // The MD5 of each input's UTF-8 bytes in lower-case hexadecimal.
    std::array<CString, kHashCount> GetHashes() const;
    // {"Hash1":"..",..,"Hash4":"..","SteamId":"<id>"}
    CString HashesToJSON() const;
};
