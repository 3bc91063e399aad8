// The last handler: the game's icon as base64 JPEG text, from its window or,
// failing that, from its executable.
#pragma once

#include "plugins/gametracker/DetailsAbstractHandler.h"

// How long a game's window may take to answer for its icon.
inline constexpr UINT kWindowAnswerMs = 1000;

class IconHandler : public DetailsAbstractHandler {
public:
    void Handle(GameFingerprintDetails& details, HANDLE process) override;
    void SetIcon64(GameFingerprintDetails& details);
};

// The icon's colour bitmap, alpha kept, as base64 JPEG; empty on any failure.
// GDI+ runs only for the conversion.
CString IconToBase64Jpeg(HICON icon);

// The module the game tracker's code lives in, for icons taken from files.
void SetGameTrackerModule(HINSTANCE module);
