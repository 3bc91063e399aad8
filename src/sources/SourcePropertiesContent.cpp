// The source's identity and content names: type and path, names, id, activity,
// the script-property map, whether the content is there, and the DLL grants.
#include <cwctype>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/SourceGrantXml.h"
#include "sources/SourcePropertyRows.h"
#include "sources/SourceSettingSeams.h"

namespace source_content_rows {

using Source = CVideoSource;
using Row = PropertyRow<Source>;
template <class Kind, auto Member> using Field = PropertyField<Source, Kind, Member>;

constexpr int kGrantLevel = int(kDllGrantLevel);

HRESULT GetType(Source& source, CString& value, const PropertyRequest&)
{
    property_text::FormatInt(value, int32_t(source.m_type));
    return S_OK;
}

// The new path is the program's own content only when a full-access caller set it.
HRESULT ChangePath(Source& source, const CString& path, uint32_t type, const PropertyRequest& request)
{
    if (!source.MayChangePathAt(path, type, request.level)) return E_ACCESSDENIED;
    RETURN_IF_FAILED(source.ChangeSource(path, type));
    if (source.m_item == path) source.NotePathStoredAt(request.level);
    return S_OK;
}

HRESULT SetType(Source& source, CString& value, const PropertyRequest& request)
{
    uint32_t type = 0;
    CString path;
    property_text::ParseTypeAndPath(value, source.m_item, type, path);
    return ChangePath(source, path, type, request);
}

HRESULT GetPath(Source& source, CString& value, const PropertyRequest&)
{
    value = source.m_item;
    return S_OK;
}

HRESULT SetPath(Source& source, CString& value, const PropertyRequest& request)
{
    return ChangePath(source, value, source.m_type, request);
}

// The views' source lists show the name: the pages that follow a list hear it
// again and the list's column fits it. Nothing else of the view changes.
HRESULT RefreshSourceLists(Source& source)
{
    if (!source.m_owner) return S_OK;
    for (const ComPtr<CCorvixMavrenView>& view : source.m_owner->m_views) {
        if (!view || !view->m_shown || !view->m_currentScene) continue;
        for (CVideoItem* item : source.m_itemList)
            if (item->IsShownByScene(*view->m_currentScene)) {
                view->m_video.SendSourcesListUpdate();
                view->m_props.FitListColumns();
                break;
            }
    }
    return S_OK;
}

// A set of the two run-time readings answers them and changes nothing.
HRESULT GetId(Source& source, CString& value, const PropertyRequest&)
{
    FormatGuid(value, source.m_id);
    return value.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT GetActive(Source& source, CString& value, const PropertyRequest&)
{
    property_text::FormatFlag(value, source.m_useCount > 0);
    return S_OK;
}

// "presproperty:" and a key; the request's name holds the key after the second ':'.
const wchar_t* PresPropertyKey(const PropertyRequest& request)
{
    const wchar_t* afterPrefix = wcschr(request.name, L':');
    const wchar_t* key = afterPrefix ? wcschr(afterPrefix + 1, L':') : nullptr;
    return key ? key + 1 : L"";
}

HRESULT GetPresProperty(Source& source, CString& value, const PropertyRequest& request)
{
    const auto found = source.m_presProperties.find(CString(PresPropertyKey(request)));
    value = found == source.m_presProperties.end() ? CString() : found->second;
    return S_OK;
}

HRESULT SetPresProperty(Source& source, CString& value, const PropertyRequest& request)
{
    const CString key(PresPropertyKey(request));
    if (value.IsEmpty()) source.m_presProperties.erase(key);
    else source.m_presProperties[key] = value;
    return S_OK;
}

// A drive or network path names a file that has to exist (and not be a folder);
// anything else is an address and counts as there.
bool IsFileAvailable(const CString& path)
{
    if (path.GetLength() < 2) return true;
    const wchar_t first = wchar_t(towlower(path[0])), second = path[1];
    const bool drive = first >= L'a' && first <= L'z' && second == L':';
    const bool network = first == L'\\' && second == L'\\';
    if (!drive && !network) return true;
    const int star = path.Find(L'*');
    const CString file = star < 0 ? path : path.Left(star);
    WIN32_FIND_DATAW data{};
    const HANDLE found = FindFirstFileW(file, &data);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HRESULT GetItemAvailable(Source& source, CString& value, const PropertyRequest&)
{
    bool available = true;
    switch (source.m_type) {
    case kSourceMediaFile:
    case kSourcePicture:
    case kSourceFlash:
    case kSourceWebPage: available = IsFileAvailable(source.m_item); break;
    case kSourcePowerPoint: {
        CString answer;
        HRESULT asked = S_OK;
        if (source_settings::AskPowerPointAvailable(source, answer, asked)) available = FAILED(asked) || answer == L"1";
        break;
    }
    default: break;
    }
    property_text::FormatFlag(value, available);
    return S_OK;
}

HRESULT GetDeviceState(Source& source, CString& value, const PropertyRequest&)
{
    static const wchar_t* const kStates[] = {L"not_active", L"active", L"not_present", L"no_signal", L"restarting"};
    const uint32_t state = source.m_objectState;
    if (state < std::size(kStates)) value = kStates[state];
    else value.Format(L"unknown:%u", state);
    return S_OK;
}

HRESULT GetFlashParams(Source& source, CString& value, const PropertyRequest&)
{
    value.Format(L"%s", source.m_pageParams);
    return S_OK;
}

// 0 when the stored grant matches the content, 1 when it is missing, or the
// failure of computing it.
HRESULT IsDllGrantMissing(Source& source, bool& missing)
{
    CString grant;
    RETURN_IF_FAILED(source_settings::ComputeDllGrant(source, grant));
    missing = grant != source.m_dllGrant;
    return S_OK;
}

// The grant is a credential: read, like written, at full access only.
HRESULT GetDllGrant(Source& source, CString& value, const PropertyRequest& request)
{
    if (request.level < kGrantLevel) return E_FAIL;
    value = source.m_dllGrant;
    return S_OK;
}

// Only the program itself and automation may grant content the program's DLLs.
HRESULT SetDllGrant(Source& source, CString& value, const PropertyRequest& request)
{
    if (request.level < kGrantLevel) return E_FAIL;
    source.m_dllGrant = value;
    source.UpdateDllGrantFlag();
    return S_OK;
}

HRESULT GetDllDoGrant(Source& source, CString& value, const PropertyRequest&)
{
    bool missing = true;
    RETURN_IF_FAILED(IsDllGrantMissing(source, missing));
    property_text::FormatFlag(value, !missing);
    return S_OK;
}

HRESULT SetDllDoGrant(Source& source, CString& value, const PropertyRequest& request)
{
    if (request.level < kGrantLevel) return E_FAIL;
    HRESULT hr = S_OK;
    if (property_text::ParseInt(value) != 0) {
        CString grant;
        hr = source_settings::ComputeDllGrant(source, grant);
        if (SUCCEEDED(hr)) source.m_dllGrant = grant;
    } else {
        source.m_dllGrant.Empty();
    }
    source.UpdateDllGrantFlag();
    return hr;
}

const Row kRows[] = {
    Field<PlainText, &CVideoSourcePlace::m_name>::Row(L"name", &RefreshSourceLists),
    Field<PlainText, &CVideoSourcePlace::m_cname>::Row(L"cname", &RefreshSourceLists),
    {L"srctype", &GetType, &SetType},
    {L"srcitem", &GetPath, &SetPath},
    {L"srcid", &GetId, &GetId},
    {L"srcactive", &GetActive, &GetActive},
    Field<PlainText, &CVideoSourcePlace::m_custom>::Row(L"custom"),
    {L"itemavail", &GetItemAvailable, nullptr},
    {L"activestate", &GetDeviceState, nullptr},
    {L"SwfParams", &GetFlashParams, nullptr},
    Field<FlagText, &CVideoSourcePlace::m_swfWrapper>::Row(L"SwfWrapper", &RefreshSource),
    {L"dllgrant", &GetDllGrant, &SetDllGrant},
    Row{L"dlldogrant", &GetDllDoGrant, &SetDllDoGrant}.Takes(value_kind::Flag()),
};

} // namespace source_content_rows

SourceRows SourceContentRows() { return source_content_rows::kRows; }

// "presproperty:" carries a key of the caller's choosing after it.
HRESULT DispatchPresProperty(CVideoSource& source, CString& value, int get, const PropertyRequest& request)
{
    using namespace source_content_rows;
    return get ? GetPresProperty(source, value, request) : SetPresProperty(source, value, request);
}
