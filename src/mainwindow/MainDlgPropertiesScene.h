// What the scene group's property files share: the scene a name's id names.
#pragma once

#include <set>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/HResult.h"
#include "scenes/VideoPlaceConfig.h"
#include "scenes/VideoPlacementXML.h"

// The scene an id text names, never made: the parse failure is the answer, and
// an id that names no scene answers E_INVALIDARG. 'key', when given, gets the scene's key.
HRESULT LookUpScene(CCorvixMavrenDlg& dlg, const wchar_t* id, ComPtr<CVideoPlaceConfig>& scene,
                    SceneKey* key = nullptr);

// Whether an entry of the black list names the scene 'name' reaches through
// 'row' by another of its names, on a spelling of the same property; false for
// a row that takes no scene and for a name that reaches none.
bool BlackListRefusesScene(CCorvixMavrenDlg& dlg, const BlackList& list, const MainDlgPropertyRow& row,
                           std::wstring_view name);
// Whether the list keeps the scene's document ("sceneconfig:" by any name of
// it): no document that holds the scene gives it, no write of one replaces it.
bool BlackListKeepsScene(CCorvixMavrenDlg& dlg, const BlackList& list, const CVideoPlaceConfig& scene);
// The ids of the show's scenes the list keeps, joined by ','; empty when none.
CString ScenesBlackListKeeps(CCorvixMavrenDlg& dlg, const BlackList& list);

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const;
};
using GuidSet = std::set<GUID, GuidLess>;

// Items whose GUID is in 'seen' get a new one; every GUID met joins 'seen'.
HRESULT RenewRepeatedItemIds(CVideoPlaceConfig& scene, GuidSet& seen);

using SceneAccess = HRESULT (*)(CVideoPlaceConfig&, CString&, const PropertyRequest&);

// A getter or setter of the scene whose id follows the name's first ':'.
template <SceneAccess Access>
HRESULT OnScene(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ComPtr<CVideoPlaceConfig> scene;
    RETURN_IF_FAILED(LookUpScene(dlg, wcschr(request.name, L':') + 1, scene));
    return Access(*scene, value, request);
}
