// The source's side of the property interface: the entry with change events for
// the items that show the source, and the dispatcher of the source's names.
#include <cwchar>
#include <iterator>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/PropertyChange.h"
#include "scenes/PropertyTable.h"
#include "scenes/VideoItem.h"
#include "sources/SourcePropertyRows.h"
#include "sources/VideoSource.h"

namespace {

bool StartsWith(const wchar_t* text, const wchar_t* prefix) { return wcsncmp(text, prefix, wcslen(prefix)) == 0; }

} // namespace

HRESULT CVideoSource::PropertyCall(const wchar_t* name, CString& value, int get, int level, CString* refusal)
{
    // Held for the call's length, whoever called: a row that moves the items to
    // another source lets go of this one inside it, and the change is noted after.
    const ComPtr<CVideoSource> self(this);
    const bool watched = !get && AnyItemHasEventHandlers();
    const HRESULT hr = CallReportingChange(
        watched, name, value, get, level,
        [this, refusal](const wchar_t* n, CString& v, int g, int l) { return DispatchSourceProperty(n, v, g, l, refusal); },
        [this, name](const CString& oldValue, const CString& newValue) {
            // Held: a page's script may change the item list while it runs.
            const std::vector<ComPtr<CVideoItem>> items(m_itemList.begin(), m_itemList.end());
            for (const ComPtr<CVideoItem>& item : items)
                if (item->HasEventHandlers(L"")) item->FirePropertyChange(name, oldValue, newValue);
        });
    // A write of the source's own (a page's on its source, the item's rows that
    // are the source's) changes the element of every item that shows it.
    if (!get && hr != kPropertyNotFound && m_owner) m_owner->NoteShowChange(ShowChange::OfSource(this));
    return hr;
}

HRESULT CVideoSource::SetProperty(const wchar_t* name, const wchar_t* value, int level)
{
    CString copy(value);
    return PropertyCall(name, copy, 0, level);
}

HRESULT CVideoSource::DispatchSourceProperty(const wchar_t* name, CString& value, int get, int level, CString* refusal)
{
    if (!name) return kPropertyNotFound;
    const HRESULT command = DispatchSourceCommand(*this, name, get);
    if (command != kPropertyNotFound) return command;
    if (!StartsWith(name, kPropPrefix)) return DispatchSourceQuery(name, value, get, level);
    PropertyRequest request{name, level};
    request.refusal = refusal;
    const wchar_t* property = name + std::size(kPropPrefix) - 1;
    // Names with a free tail, then the replay names that only a replay source has.
    if (StartsWith(property, L"presproperty:")) return DispatchPresProperty(*this, value, get, request);
    if (StartsWith(property, L"BrowserProp:"))
        return DispatchContentProperty(*this, property + wcslen(L"BrowserProp:"), value, get);
    if (StartsWith(property, L"Replay") && m_type != kSourceOutputVideo) return E_UNEXPECTED;
    return DispatchPropertyTables<CVideoSource>(
        {SourceContentRows(), SourceAudioRows(), SourceVideoRows(), SourceCaptureRows(), SourceReplayRows()}, *this,
        property, value, get, request);
}

bool CVideoSource::AnyItemHasEventHandlers()
{
    for (CVideoItem* item : m_itemList)
        if (item->HasEventHandlers(L"")) return true;
    return false;
}

CVideoPlaceGlobalCam* CVideoSource::GetDeviceSettings()
{
    if (!m_owner) return nullptr;
    CString objectId;
    MakeObjectId(objectId);
    // The device settings are the presentation's camera records, kept by object id.
    CVideoPlaceGlobalCam& record = m_owner->m_scenes.m_global.m_cameras[objectId];
    if (record.m_id.IsEmpty()) record.m_id = objectId;
    return &record;
}
