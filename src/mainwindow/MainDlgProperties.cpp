// The control surface's property entry points: reading and writing named
// properties at an access level, the change reports of writes, and the
// frame of every access: modifiers, black lists, recognition and levels.
#include <climits>
#include <cwchar>

#include "app/CorvixMavrenAppXML.h"
#include "app/CorvixMavrenProxy.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertiesScene.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/HResult.h"

HRESULT NormalizeGuidText(CString& out, const wchar_t* text)
{
    out.Empty();
    CString trimmed(text);
    trimmed.Trim(L" ");
    if (trimmed.IsEmpty()) return S_OK;
    GUID guid{};
    RETURN_IF_FAILED(IIDFromString(trimmed, &guid));
    if (IsEqualGUID(guid, GUID_NULL)) return S_OK;
    wchar_t braced[40] = {};
    if (!StringFromGUID2(guid, braced, 40)) return E_FAIL;
    out = braced;
    out.MakeLower();
    return S_OK;
}

void FormatDecimal(CString& out, uint32_t value) { out.Format(L"%d", value); }

void FormatDecimal64(CString& out, int64_t value) { out.Format(L"%I64d", value); }

namespace {

// The property a name of several spellings reaches and the view it addresses:
// an indexed name's index, else the number after the spelling's ':' ("scenen:1").
BlackListFamily AddressedView(const wchar_t* family, const MainDlgPropertyRow& row, std::wstring_view name, int index)
{
    if (row.match == PropertyMatch::kIndexed) return {family, index};
    const size_t colon = name.find(L':');
    if (colon == std::wstring_view::npos) return {family, 0};
    const wchar_t* const argument = name.data() + colon + 1;
    // A family that takes every argument also takes texts (a keyed scene's id):
    // only a number names a view.
    wchar_t* end = nullptr;
    wcstol(argument, &end, 10);
    const bool everyArgument = family[wcslen(family) - 1] == L':';
    return {family, property_text::ParseInt(argument), !everyArgument || end != argument};
}

} // namespace

bool BlackListRefusesProperty(const BlackList& list, const PropertyName& parsed, const MainDlgPropertyRow* row, int index)
{
    if (list.empty()) return false;
    const wchar_t* family =
        !row ? nullptr : row->family ? row->family : row->match == PropertyMatch::kIndexed ? row->name : nullptr;
    std::optional<BlackListFamily> named;
    if (family) named = AddressedView(family, *row, parsed.Working(), index);
    if (BlackListRefuses(list, parsed.Working(), named)) return true;
    return parsed.asked != parsed.working && BlackListRefuses(list, parsed.Asked());
}

BlackList PutBlackListOfSettings()
{
    CString put, both;
    GetAppSetting(L"blacklist_appprop_put", put);
    GetAppSetting(L"blacklist_appprop", both);
    BlackList list;
    AddBlackListEntries(list, put, BlackListNames::kProperties);
    AddBlackListEntries(list, both, BlackListNames::kProperties);
    return list;
}

HRESULT CCorvixMavrenDlg::GetProperty(const wchar_t* name, BSTR* value, UINT level)
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::GetProperty")) return RPC_E_WRONG_THREAD;
    m_readRefusal.Empty();
    RETURN_HR_IF(E_POINTER, !name || !value);
    return ComBoundary([&] {
        CString text;
        RETURN_IF_FAILED(RunWithOwnRefusal(m_readRefusal, [&] { return AccessProperty(name, text, 1, level); }));
        *value = text.AllocSysString();
        return *value ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CCorvixMavrenDlg::SetProperty(const wchar_t* name, const wchar_t* value, UINT level)
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::SetProperty")) return RPC_E_WRONG_THREAD;
    m_writeRefusal.Empty();
    RETURN_HR_IF(E_POINTER, !name || !value);
    // A write may fire events straight to the clients (an audio rebuild); one that
    // lets go of the studio there ends it only after the write has returned.
    const CAutomationHold automation(m_appEvents.GetConsumer());
    return ComBoundary([&] {
        CString written(value);
        const uint32_t failedSaves = m_failedSettingsSaves;
        const HRESULT set =
            RunWithOwnRefusal(m_writeRefusal, [&] { return AccessProperty(name, written, 0, level); });
        // A value in effect is announced even when the settings key refused it;
        // the answer still reports the failed save.
        if (FAILED(set) && m_failedSettingsSaves == failedSaves) return set;
        CString lowerName(name);
        lowerName.MakeLower();
        const HRESULT answer = FAILED(set) ? set : S_OK;
        if (StringStartsWith(lowerName, L"html:")) return answer;

        CString readBack;
        const bool readBackFailed = FAILED(AccessProperty(name, readBack, 1, kFullAccess));
        if (readBackFailed) readBack = value;
        // A page hears the value as its own level reads it (a document read below
        // full access has no plug-in grants); it hears only of the change when it
        // may not read the property, and the written value when nobody can.
        const auto valueForLevel = [&](UINT pageLevel) {
            if (pageLevel >= kFullAccess) return readBack;
            CString own;
            const HRESULT read = AccessProperty(name, own, 1, pageLevel);
            if (SUCCEEDED(read)) return own;
            return readBackFailed && read != E_ACCESSDENIED ? readBack : CString();
        };
        m_appEvents.FireAppOnEvent(L"OnPropertyChange", name, readBack, valueForLevel);
        return answer;
    });
}

HRESULT CCorvixMavrenDlg::AccessProperty(const wchar_t* name, CString& value, int get, UINT level)
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::AccessProperty")) return RPC_E_WRONG_THREAD;
    RETURN_HR_IF_NULL(E_POINTER, name);
    const PropertyName parsed(name);
    PropertyRequest request{parsed.working, level > INT_MAX ? INT_MAX : int(level)};
    request.spelled = parsed.spelled;
    request.transition = parsed.hasTransition ? parsed.transition.data() : nullptr;
    request.sceneChange = parsed.sceneChange;
    request.refusal = &m_refusal;

    const MainDlgPropertyRow* row = MainDlgPropertyIndex().Find(parsed.Working(), request.index);
    const BlackList& blackList = get ? m_plugins.blacklistGet : m_plugins.blacklistPut;
    if (BlackListRefusesProperty(blackList, parsed, row, request.index)) return E_ACCESSDENIED;
    if (row && !blackList.empty() && BlackListRefusesScene(*this, blackList, *row, parsed.Working()))
        return E_ACCESSDENIED;
    if (!row) return E_NOTIMPL;
    request.indexCount = row->indexCount ? row->indexCount : int(m_views.size());
    return RunPropertyRow(*row, *this, value, get, request, E_NOTIMPL);
}

bool CCorvixMavrenDlg::ServesProperty(const wchar_t* name)
{
    if (!name) return false;
    const PropertyName parsed(name);
    int index = 0;
    return MainDlgPropertyIndex().Find(parsed.Working(), index) != nullptr;
}

void CCorvixMavrenDlg::SetBlackLists(const wchar_t* propertyGet, const wchar_t* propertyPut, const wchar_t* property,
                                     const wchar_t* functions)
{
    for (BlackList* list : {&m_plugins.blacklistGet, &m_plugins.blacklistPut, &m_plugins.blacklistFunc})
        list->clear();
    AddBlackListEntries(m_plugins.blacklistGet, propertyGet, BlackListNames::kProperties);
    AddBlackListEntries(m_plugins.blacklistGet, property, BlackListNames::kProperties);
    AddBlackListEntries(m_plugins.blacklistPut, propertyPut, BlackListNames::kProperties);
    AddBlackListEntries(m_plugins.blacklistPut, property, BlackListNames::kProperties);
    AddBlackListEntries(m_plugins.blacklistFunc, functions, BlackListNames::kCommands);
}

bool CCorvixMavrenDlg::BlackListRefusesCommand(std::wstring_view word) const
{
    return !m_plugins.blacklistFunc.empty() &&
           BlackListRefuses(m_plugins.blacklistFunc, word, BlackListFamily{word, 0, false});
}

void CCorvixMavrenDlg::ApplyBlackListSettings()
{
    CString get, put, both, functions;
    GetAppSetting(L"blacklist_appprop_get", get);
    GetAppSetting(L"blacklist_appprop_put", put);
    GetAppSetting(L"blacklist_appprop", both);
    GetAppSetting(L"blacklist_appfunc", functions);
    SetBlackLists(get, put, both, functions);
}
