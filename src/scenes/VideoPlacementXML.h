// The scene list of the main window: its user scenes, the presentation's camera
// records and script-property sets, and the presentation document's root record.
#pragma once

#include <cstdint>

#include "model/VideoPlaceGlobal.h"
#include "platform/String.h"
#include "scenes/VideoPlaceConfig.h"

class CCorvixMavrenDlg;
class CXMLSerializeContext;

// Names a scene: index >= 0 a user scene by position, -1 none, -2 a keyed scene by id.
struct SceneKey {
    int32_t index = -1;
    CString id;
};

class CVideoPlacementXML {
public:
    explicit CVideoPlacementXML(CCorvixMavrenDlg* owner = nullptr) : m_owner(owner) {}
    virtual ~CVideoPlacementXML() = default;
    CVideoPlacementXML(const CVideoPlacementXML&) = delete;
    CVideoPlacementXML& operator=(const CVideoPlacementXML&) = delete;

    // The "configuration" element: "cur", every "placement", "global", every
    // "scriptproperty". True when the scenes and the script properties were exchanged.
    virtual bool Serialize(CXMLSerializeContext& context);

    void RemoveAllScenes() { m_scenes.clear(); }
    // Appends new scenes named "Scene N" (N counting from 1) until there are 'count'.
    HRESULT EnsureSceneCount(size_t count);

    CVideoPlaceConfigList m_scenes;  // the user scenes
    CVideoPlaceGlobal m_global;
    int32_t m_currentScene = 0;
    CGlobalScriptPropertyMap m_scriptProperties;
    CCorvixMavrenDlg* m_owner;
};

bool ExchangeSceneList(CVideoPlaceConfigList& scenes, CXMLSerializeContext& context, const wchar_t* name);
