// CCorvixMavrenView: one view of the studio (index 0 is the primary view). This
// is the part of the view that the scene code reads: whether it exists and is
// shown, its window and its current scene; the workspace, panel and page of a
// view hang off it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/ComPtr.h"
#include "platform/Unknown.h"
#include "scenes/VideoPlaceConfig.h"
#include "scenes/VideoPlacementXML.h"

class CCorvixMavrenView : public IUnknown, public CUnknown {
public:
    CCorvixMavrenView() : CUnknown(L"view", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    // A new view in 'place', which releases what it held; E_OUTOFMEMORY when it
    // cannot be allocated.
    static HRESULT CreateInstance(ComPtr<CCorvixMavrenView>& place);

    int32_t m_index = 0;
    int32_t m_created = 0;  // its windows exist
    int32_t m_shown = 0;    // on screen
    HWND m_window = nullptr;
    SceneKey m_sceneKey;
    ComPtr<CVideoPlaceConfig> m_currentScene;  // the scene it shows; null for none
};
