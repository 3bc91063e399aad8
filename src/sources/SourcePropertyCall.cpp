// The source's side of the property interface: the entry with change events for
// the items that show the source, and the dispatcher of the source's names.
#include <iterator>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/PropertyChange.h"
#include "scenes/PropertyTable.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

const wchar_t kPropPrefix[] = L"prop:";

// The names after "prop:", in the order they are recognised. Changing the name
// refreshes the views' source lists once the views offer it.
const PropertyRow<CVideoSource> kSourceProperties[] = {
    PropertyField<CVideoSource, PlainText, &CVideoSourcePlace::m_name>::Row(L"name"),
    PropertyField<CVideoSource, PlainText, &CVideoSourcePlace::m_cname>::Row(L"cname"),
};

} // namespace

HRESULT CVideoSource::PropertyCall(const wchar_t* name, CString& value, int get, int level)
{
    const bool watched = !get && AnyItemHasEventHandlers();
    return CallReportingChange(
        watched, name, value, get, level,
        [this](const wchar_t* n, CString& v, int g, int l) { return DispatchSourceProperty(n, v, g, l); },
        [this, name](const CString& oldValue, const CString& newValue) {
            // Held: a page's script may change the item list while it runs.
            const std::vector<ComPtr<CVideoItem>> items(m_itemList.begin(), m_itemList.end());
            for (const ComPtr<CVideoItem>& item : items)
                if (item->HasEventHandlers(L"")) item->FirePropertyChange(name, oldValue, newValue);
        });
}

HRESULT CVideoSource::SetProperty(const wchar_t* name, const wchar_t* value, int level)
{
    CString copy(value);
    return PropertyCall(name, copy, 0, level);
}

HRESULT CVideoSource::DispatchSourceProperty(const wchar_t* name, CString& value, int get, int level)
{
    if (!name) return kPropertyNotFound;
    // The commands "reconnect", "noreconnect" and "refresh" are matched first.
    if (wcsncmp(name, kPropPrefix, std::size(kPropPrefix) - 1) != 0) return DispatchSourceQuery(name, value, get, level);
    const PropertyRequest request{name, level};
    return DispatchPropertyRow(kSourceProperties, *this, name + std::size(kPropPrefix) - 1, value, get, request);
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
