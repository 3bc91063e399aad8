// CCorvixMavrenDlg: the studio's main window and the owner of its run-time state.
// Its operations are split by topic over several files (MainDlg*.cpp).
#pragma once

#include <cstdint>
#include <map>

#include "model/ExtSourceEntry.h"
#include "model/VideoPlaceGlobal.h"
#include "platform/CriticalSection.h"
#include "platform/Dialog.h"
#include "scenes/VideoPlacementXML.h"

class CCorvixMavrenDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 102;

    explicit CCorvixMavrenDlg(CWnd* parent = nullptr);
    ~CCorvixMavrenDlg() override;

    // Presentations. 'text' is XML when it begins with "<", else a file path,
    // optionally followed by "|" and the folder that relative media paths of the
    // presentation are resolved against. A text that does not hold a presentation
    // changes nothing and is answered with an error.
    HRESULT LoadPresentation(const wchar_t* text);
    // Replaces the presentation by four empty scenes.
    HRESULT NewPresentation();
    HRESULT SavePresentation(const wchar_t* fileName);
    // The document side of the two: reading replaces the scenes and settles
    // repeated item ids and shared sources; writing replaces the file only once
    // the whole document was written.
    HRESULT ReadPresentation(const wchar_t* text);
    HRESULT WritePresentation(const wchar_t* fileName);

    // The composition thread's lock, re-entrant; taken before any scene's own lock.
    CriticalSection m_sceneLock;
    CVideoPlacementXML m_scenes{this};
    SIZE m_mixerSize{};  // the output picture's size in pixels
    // The first view's scene; the views (a later addition) will each hold their own key.
    SceneKey m_firstViewScene{0, CString()};
    uint32_t m_presentationFormat = 0;  // "experimental:presformat"
    int32_t m_presentationReady = 0;

    // --- Devices, as the source queries read them: the remembered capture settings
    // and the preloaded device objects, both by the source's engine object id.
    std::map<CString, CVideoPlaceGlobalCam> m_deviceSettings;
    CriticalSection m_sharedObjectsLock;
    std::map<CString, ExtSourceEntry> m_sharedObjects;
    // --- end of the devices block
};

// What start-up loads before the stored presentation: four empty scenes.
extern const wchar_t kDefaultPresentation[];
