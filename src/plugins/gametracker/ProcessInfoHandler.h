// The second handler: bitness, arguments, integrity level and modules of the game's process.
#pragma once

#include "plugins/gametracker/DetailsAbstractHandler.h"

class ProcessInfoHandler : public DetailsAbstractHandler {
public:
    void Handle(GameFingerprintDetails& details, HANDLE process) override;
};
