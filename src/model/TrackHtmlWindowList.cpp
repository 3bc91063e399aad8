#include "model/TrackHtmlWindowList.h"

#include "core/KRRegParser.h"
#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"
#include "model/RectFields.h"

namespace {

constexpr wchar_t kRootName[] = L"config";
constexpr wchar_t kRegistryValue[] = L"wpconfig";

} // namespace

bool CTrackHtmlWindow::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"showCmd", m_showCmd, 5u);
    ExchangeRectFields(context, m_normalPosition, {L"n_left", L"n_top", L"n_right", L"n_bottom"});
    return true;
}

bool CTrackHtmlWindowList::Serialize(CXMLSerializeContext& context)
{
    return ExchangeTrackHtmlWindowMap(m_windows, context, L"window");
}

void CTrackHtmlWindowList::Save()
{
    ScopedLock lock(m_lock);
    if (m_file.IsEmpty() && m_registryKey.IsEmpty()) return;
    CXMLSerializeContext document = SaveRecordXml(*this, 0, kRootName);
    if (!m_file.IsEmpty()) document.Save(m_file);
    if (!m_registryKey.IsEmpty()) {
        HRESULT opened = E_FAIL;
        CKRRegParser key(HKEY_CURRENT_USER, m_registryKey, &opened, KEY_ALL_ACCESS);
        if (SUCCEEDED(opened)) key.WriteString(kRegistryValue, document.GetDocumentXml());
    }
}

void CTrackHtmlWindowList::Capture(const wchar_t* name, HWND window)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!name || !::GetWindowPlacement(window, &placement)) return;
    ScopedLock lock(m_lock);
    CTrackHtmlWindow& entry = m_windows[CString(name)];
    entry.m_showCmd = placement.showCmd;
    entry.m_normalPosition = placement.rcNormalPosition;
    Save();
}

void CTrackHtmlWindowList::SetFile(const wchar_t* path)
{
    MoveTo(path, L"");
}

void CTrackHtmlWindowList::SetRegistryKey(const wchar_t* keyPath)
{
    MoveTo(L"", keyPath);
}

void CTrackHtmlWindowList::MoveTo(const wchar_t* file, const wchar_t* registryKey)
{
    ScopedLock lock(m_lock);
    Save();
    m_windows.clear();
    m_file = file ? file : L"";
    m_registryKey = registryKey ? registryKey : L"";
    LoadFromCurrentPlace();
}

void CTrackHtmlWindowList::LoadFromCurrentPlace()
{
    bool loaded = false;
    if (!m_file.IsEmpty()) {
        loaded = LoadRecordXml(*this, m_file, true, kRootName);
    } else if (!m_registryKey.IsEmpty()) {
        HRESULT opened = E_FAIL;
        CKRRegParser key(HKEY_CURRENT_USER, m_registryKey, &opened, KEY_ALL_ACCESS);
        CString text;
        if (SUCCEEDED(opened) && key.ReadString(kRegistryValue, text, L"") == S_OK)
            loaded = LoadRecordXml(*this, text, false, kRootName);
    }
    // A document that breaks off part-way leaves nothing half-read behind.
    if (!loaded) m_windows.clear();
}

bool ExchangeTrackHtmlWindowMap(std::map<CString, CTrackHtmlWindow>& windows, CXMLSerializeContext& context,
                                const wchar_t* name)
{
    return ExchangeRecordMap(windows, context, name);
}
