// Changing what a source shows: a new path and type, a reload of the same path,
// and the type a path turns out to have when it is looked at again.
#include "mainwindow/CorvixMavrenDlg.h"
#include "core/StringHelpers.h"
#include "model/KnownCaptureDevices.h"
#include "model/SourceGrantXml.h"
#include "platform/HResult.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"

namespace seams = connection_seams;

namespace {

bool IsProbedAgain(uint32_t type)
{
    return type == kSourceMediaFile || type == kSourcePicture || type == kSourceFlash || type == kSourceWebPage ||
           type == kSourceModel3d || type == kSourcePowerPoint;
}

} // namespace

uint32_t CVideoSource::TypeOfPath(uint32_t type, const CString& path, bool& animated)
{
    animated = false;
    if (IsProbedAgain(type)) DetectSourceType(path, type, animated);
    return type;
}

uint32_t CVideoSource::RefineType(uint32_t type, const CString& path, bool& animated) const
{
    animated = false;
    if (!m_resourcePicture) return TypeOfPath(type, path, animated);
    if (type == kSourceMediaFile || type == kSourcePicture)
        return seams::DecodeResourcePicture(*this) ? kSourcePicture : kSourceMediaFile;
    return type;
}

void CVideoSource::SetResourcePicture(uint32_t resource, uint32_t type)
{
    m_resourcePicture = resource;
    bool animated = false;
    m_type = RefineType(type, m_item, animated);
}

HRESULT CVideoSource::SetMoniker(const wchar_t* path, uint32_t type)
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    const CString oldPath = m_item;
    const uint32_t oldType = m_type;
    m_item = path;
    m_resourcePicture = 0;
    bool animated = false;
    m_type = TypeOfPath(type, m_item, animated);
    seams::RegisterNestedScene(*this, m_type == kSourceNestedScene);
    UpdateDllGrantFlag();
    // Every road that starts a source passes here, a scene made active without
    // a view too: a type worked out again from the path is the show's change.
    if (m_type != oldType || m_item != oldPath) seams::NoteKeptSettingChanged(*this);
    return S_OK;
}

void CVideoSource::NotePathStoredAt(int64_t callerLevel)
{
    if (callerLevel >= kDllGrantLevel) {
        NotePathStoredAtFullAccess();
        return;
    }
    // Below it a path the stored grant does not cover takes the grant away:
    // pointed back at the granted address, with a configuration of that
    // caller's, the page has none. So goes the mark of the program's own content.
    NotePathStoredBelowFullAccess();
    if (!m_dllGranted) m_dllGrant.Empty();
}

HRESULT CVideoSource::ReloadItems()
{
    const HRESULT connected = m_useCount >= 1 ? Connect() : S_OK;
    seams::ReloadLoadedItems(*this);
    return connected;
}

HRESULT CVideoSource::ChangeSource(const wchar_t* path, uint32_t type)
{
    if (!path) path = L"";
    // Device and scene-file sources share objects by path: their items move to the
    // source of the new path instead.
    if (*GetSourceKind() || *ClassifySourcePath(type, path)) {
        seams::MoveItemsToNewSource(*this, path, type);
        return S_OK;
    }
    m_item = path;
    m_type = type;
    int32_t repetition = 0;
    if (FindCurrentFileEntry(repetition) >= 0) LoadCurrentFileEntry();
    Disconnect();
    m_lastPosition = 0;
    if (SUCCEEDED(SetMoniker(path, type)) && m_useCount > 0) {
        Connect();
        seams::ReloadLoadedItems(*this);
    }
    seams::ApplyVolume(*this);
    if (m_owner) m_owner->RefreshScenesOfSource(*this);
    if (m_positionTracking) RestoreSyncPosition();
    return S_OK;
}
