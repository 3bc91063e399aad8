// The first handler: the executable's size and version texts, and the files of
// the game's parent, siblings and children. A path that names no file ends the chain.
#pragma once

#include "plugins/gametracker/DetailsAbstractHandler.h"

// The largest version resource and version text that are read.
inline constexpr DWORD kMaxVersionBlockBytes = 1 << 20;
inline constexpr size_t kMaxVersionTextUnits = 4096;

class FileInfoHandler : public DetailsAbstractHandler {
public:
    void Handle(GameFingerprintDetails& details, HANDLE process) override;
    // Fills the file part from the file FullPath names; false when it names no file or a folder.
    bool FillFileInfo(GameFingerprintDetails& details);

private:
    void ReadFileInfo(const CString& path);
    void AddRelatedFile(std::vector<GameFingerprintDetails::RelatedFile>& list, const CString& path);

    GameFingerprintDetails::File m_reading;  // one file reading, reset for each
};
