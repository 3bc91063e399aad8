// The control surface's property entry points: reading and writing named
// properties at an access level, the change reports of writes, and the
// dispatcher of the names served so far.
#include <cwchar>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {

// A name that carries its argument after the prefix: the argument as written.
bool TakeArgument(const CString& lowerName, const wchar_t* prefix, CString& argument)
{
    if (!StringStartsWith(lowerName, prefix)) return false;
    argument = lowerName.Mid(int(wcslen(prefix)));
    return true;
}

// A keyed text map: a get answers the text (empty when absent), a set of an
// empty value removes the key.
HRESULT AccessTextMap(CriticalSection& lock, std::map<CString, CString>& map, const CString& key, CString& value, int get)
{
    ScopedLock hold(lock);
    if (get) {
        const auto found = map.find(key);
        value = found != map.end() ? found->second : CString();
    } else if (value.IsEmpty()) {
        map.erase(key);
    } else {
        map[key] = value;
    }
    return S_OK;
}

} // namespace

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

HRESULT CCorvixMavrenDlg::GetProperty(const wchar_t* name, BSTR* value, UINT level)
{
    RETURN_HR_IF(E_POINTER, !name || !value);
    return ComBoundary([&] {
        CString text;
        RETURN_IF_FAILED(AccessProperty(name, text, 1, level));
        *value = text.AllocSysString();
        return *value ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CCorvixMavrenDlg::SetProperty(const wchar_t* name, const wchar_t* value, UINT level)
{
    RETURN_HR_IF(E_POINTER, !name || !value);
    return ComBoundary([&] {
        CString written(value);
        RETURN_IF_FAILED(AccessProperty(name, written, 0, level));
        CString lowerName(name);
        lowerName.MakeLower();
        if (StringStartsWith(lowerName, L"html:")) return S_OK;

        CString readBack;
        if (FAILED(AccessProperty(name, readBack, 1, kFullAccess))) readBack = value;
        // A page learns the value only when its own level may read the property.
        const auto valueForLevel = [&](UINT pageLevel) {
            if (pageLevel >= kFullAccess) return readBack;
            CString probe;
            return AccessProperty(name, probe, 1, pageLevel) == E_ACCESSDENIED ? CString() : readBack;
        };
        m_appEvents.FireAppOnEvent(L"OnPropertyChange", name, readBack, valueForLevel);
        return S_OK;
    });
}

HRESULT CCorvixMavrenDlg::AccessProperty(const wchar_t* name, CString& value, int get, UINT level)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    CString lowerName(name);
    lowerName.MakeLower();
    CString key;

    if (lowerName == L"resolution") {
        if (get) {
            value.Format(L"%d,%d", int(m_settings.m_renderWidth), int(m_settings.m_renderHeight));
            return S_OK;
        }
        RETURN_HR_IF(E_ACCESSDENIED, level < kFullAccess);
        const int comma = value.Find(L',');
        RETURN_HR_IF(E_INVALIDARG, comma < 0);
        m_settings.m_renderWidth = uint32_t(_wtoi(value.Left(comma)));
        m_settings.m_renderHeight = uint32_t(_wtoi(value.Mid(comma + 1)));
        return SaveSettings();
    }
    if (lowerName == L"gsuniqueid") {
        RETURN_HR_IF(E_ACCESSDENIED, level < kFullAccess);
        if (get) {
            value = m_settings.GetGsUniqueId();
            return S_OK;
        }
        CString normalized;
        RETURN_IF_FAILED(NormalizeGuidText(normalized, value));
        m_settings.SetGsUniqueId(normalized);
        return S_OK;
    }
    // Keyed texts, full access for both directions.
    const struct {
        const wchar_t* prefix;
        CriticalSection& lock;
        std::map<CString, CString>& map;
    } textMaps[] = {
        {L"protectedprop:", m_pages.protectedLock, m_pages.protectedProperties},
        {L"html:", m_pages.lock, m_pages.html},
        {L"htmlurl:", m_pages.lock, m_pages.urls},
        {L"htmlparams:", m_pages.lock, m_pages.params},
    };
    for (const auto& textMap : textMaps) {
        if (!TakeArgument(lowerName, textMap.prefix, key)) continue;
        RETURN_HR_IF(E_ACCESSDENIED, level < kFullAccess);
        return AccessTextMap(textMap.lock, textMap.map, key, value, get);
    }
    if (StringStartsWith(lowerName, L"htmlcall:")) {
        // Set only: the write exists to reach the pages as a change report.
        if (get) return E_NOTIMPL;
        RETURN_HR_IF(E_ACCESSDENIED, level < kFullAccess);
        return S_OK;
    }
    return E_NOTIMPL;
}
