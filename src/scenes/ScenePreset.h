// One user-defined preset of a scene: the items keep their own values for it
// under the same id (their item presets).
#pragma once

#include <list>

#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CXMLSerializeContext;

class CScenePreset : public IUnknown, public CUnknown {
public:
    CScenePreset() : CUnknown(L"scene preset", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    // "name", "id", "trtime"; never fails.
    virtual bool Serialize(CXMLSerializeContext& context);

    // A new preset with a fresh id in 'place', which releases what it held. The
    // GUID creation's failure is returned with the preset still handed out.
    static HRESULT CreateInstance(ComPtr<CScenePreset>& place);

    GUID m_id = GUID_NULL;
    CString m_name;
    int32_t m_transitionTime = 0;
};

using CScenePresetList = std::list<ComPtr<CScenePreset>>;

bool ExchangeScenePresetList(CScenePresetList& presets, CXMLSerializeContext& context, const wchar_t* name);
