// The item's side of the property interface: the general entry, which offers a
// request to the source first, the item's change event, and the item's names.
#include <iterator>

#include "core/PageDataKinds.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/PropertyChange.h"
#include "scenes/PropertyTable.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

// The sets that can rebuild or restart the source: "refresh" only as the bare command.
const wchar_t* const kSourceRebuildingNames[] = {
    L"refresh",           L"prop:item",          L"prop:itemaudio",         L"prop:sounddev",
    L"prop:key_smartcamenable", L"prop:StreamDelay", L"prop:LiveClockSync", L"prop:BrowserTransparent",
    L"prop:Browser60fps", L"prop:ScrCapMethod",  L"prop:SwfWrapper",
};

} // namespace

bool IsSourceRebuildingProperty(const wchar_t* name)
{
    if (!name) return false;
    for (const wchar_t* listed : kSourceRebuildingNames)
        if (wcscmp(listed, name) == 0) return true;
    return false;
}

HRESULT CVideoItem::PropertyCall(const wchar_t* name, CString& value, int get, int level, CString* refusal)
{
    PrepareForPropertyCall();
    const ComPtr<CVideoItem> self(this);  // a command may take the scene's reference
    // Every row and command of the item and its source passes here: a write
    // tells the show where it may have changed, the scene it was made in too.
    ShowChange before = ShowChange::OfItem(*this);
    // The source is held for the call: a row may move every item to another
    // source ("srcitem", "srctype") and let go of this one inside it.
    const ComPtr<CVideoSource> source = m_source;
    HRESULT hr = kPropertyNotFound;
    if (source) hr = source->PropertyCall(name, value, get, level, refusal);
    // A row of the source, or one that rebuilds it, changes the element of
    // every item that shows it; the item's own rows only the item's scene.
    const bool ofSource = hr != kPropertyNotFound || IsSourceRebuildingProperty(name);
    if (hr == kPropertyNotFound) hr = ItemPropertyCall(name, value, get, level, refusal);
    if (!get) {
        if (CCorvixMavrenDlg* owner = GetOwnerWindow()) {
            ShowChange after = ShowChange::OfItem(*this);
            if (!ofSource) before.source = after.source = nullptr;
            owner->NoteShowChange(before);
            owner->NoteShowChange(after);
        }
    }
    return hr;
}

HRESULT CVideoItem::PropertySet(const wchar_t* name, const wchar_t* value, int level)
{
    CString copy(value);
    return PropertyCall(name, copy, 0, level);
}

HRESULT CVideoItem::ItemPropertyCall(const wchar_t* name, CString& value, int get, int level, CString* refusal)
{
    const ComPtr<CVideoItem> self(this);  // "remove" may take the scene's reference
    const bool watched = !get && HasEventHandlers(L"");
    return CallReportingChange(
        watched, name, value, get, level,
        [this, refusal](const wchar_t* n, CString& v, int g, int l) {
            return DispatchItemProperty(n, v, g, l, refusal);
        },
        [this, name](const CString& oldValue, const CString& newValue) { FirePropertyChange(name, oldValue, newValue); });
}

HRESULT CVideoItem::DispatchItemProperty(const wchar_t* name, CString& value, int get, int level, CString* refusal)
{
    if (!name) return kPropertyNotFound;
    // The commands and "groupitemlist" come before the properties.
    if (wcsncmp(name, kPropPrefix, std::size(kPropPrefix) - 1) != 0) return DispatchItemCommand(*this, name, value, get, level);
    PropertyRequest request{name, level};
    request.refusal = refusal;
    return DispatchPropertyTables<CVideoItem>(
        {ItemIdentityRows(), ItemPlacementRows(), ItemLookRows(), ItemKeyRows(), ItemOverlayRows()}, *this,
        name + std::size(kPropPrefix) - 1, value, get, request);
}

void CVideoItem::FirePropertyChange(const wchar_t* name, const CString& oldValue, const CString& newValue)
{
    // Every text goes into the page's script quoted, the name too: names with a
    // free tail ("prop:presproperty:" and a key) come from callers.
    CString id, escapedId, escapedName, escapedOld, escapedNew;
    FormatGuid(id, m_id);
    if (FAILED(EscapeJsString(escapedId, id)) || FAILED(EscapeJsString(escapedName, name)) ||
        FAILED(EscapeJsString(escapedOld, oldValue)) || FAILED(EscapeJsString(escapedNew, newValue)))
        return;
    // A value may be a path, an address or a capture's setting: a page below
    // full access hears which property changed and reads what its item road lets it.
    FireEventForLevels(
        [&](UINT level) {
            const bool full = page_data::MayReceive(level, page_data::kUserPaths | page_data::kOutsidePixels);
            return FormatString(L"OnEvent('itempropchange', '%s', '%s', '%s', '%s');", escapedId.GetString(),
                                escapedName.GetString(), full ? escapedOld.GetString() : L"",
                                full ? escapedNew.GetString() : L"");
        },
        L"");
}
