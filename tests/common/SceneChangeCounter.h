// A scene listener that counts the change notifications it receives.
#pragma once

#include "scenes/VideoPlaceConfig.h"

struct SceneChangeCounter : ISceneEvents {
    HRESULT OnSceneChanged(CVideoPlaceConfig*) override
    {
        ++calls;
        return S_OK;
    }
    int calls = 0;
};
