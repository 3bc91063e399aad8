#include "views/SelectUrlDlg.h"

#include <cwchar>

#include "core/KRXMLParser.h"
#include "platform/String.h"

namespace {

bool WithinLength(const CString& url) { return url.GetLength() <= CSelectUrlDlg::kMaxUrlLength; }

} // namespace

std::vector<CString> CSelectUrlDlg::ReadHistory(const wchar_t* text)
{
    std::vector<CString> entries;
    if (!text || wcslen(text) * sizeof(wchar_t) > kMaxHistoryBytes) return entries;
    CKRXMLParser2 document;
    if (FAILED(document.LoadXml(text))) return entries;
    const UINT count = document.GetCount(L"val");
    for (UINT i = 0; i < count && entries.size() < kMaxEntries; ++i) {
        CString value;
        if (document.GetAttribute(FormatString(L"val %d\\val", int(i)), value) != S_OK) continue;
        if (WithinLength(value)) entries.push_back(value);
    }
    return entries;
}

std::vector<CString> CSelectUrlDlg::MergeHistory(const CString& url, const std::vector<CString>& old)
{
    std::vector<CString> entries;
    if (WithinLength(url)) entries.push_back(url);
    for (const CString& entry : old) {
        if (entries.size() >= kMaxEntries) break;
        if (entry.IsEmpty() || !WithinLength(entry) || entry.CompareNoCase(url) == 0) continue;
        entries.push_back(entry);
    }
    return entries;
}

HRESULT CSelectUrlDlg::WriteHistory(const std::vector<CString>& entries, CString& text)
{
    CKRXMLParser2 document;
    HRESULT hr = document.CreateNew(L"configuration", L"iso-8859-1");
    for (size_t i = 0; SUCCEEDED(hr) && i < entries.size(); ++i) {
        hr = document.CreatePath(FormatString(L"val %d", int(i)));
        if (SUCCEEDED(hr)) hr = document.SetAttribute(FormatString(L"val %d\\val", int(i)), entries[i]);
    }
    if (SUCCEEDED(hr)) hr = document.GetXml(text);
    return hr;
}

BOOL CSelectUrlDlg::OnInitDialog()
{
    m_ok.SubclassDlgItem(IDOK, m_hWnd);
    m_cancel.SubclassDlgItem(IDCANCEL, m_hWnd);
    const HWND combo = GetDlgItem(kUrlCombo);
    ::SetWindowTextW(combo, m_url);
    m_history = ReadHistory(m_historyText);
    for (const CString& entry : m_history) ::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(entry.GetString()));
    if (m_history.empty()) return TRUE;
    ::SetWindowTextW(combo, m_history.front());
    ::SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    ::SetFocus(combo);
    return FALSE;
}

void CSelectUrlDlg::OnOK()
{
    const HWND combo = GetDlgItem(kUrlCombo);
    CString url;
    const int length = ::GetWindowTextLengthW(combo);
    if (length > 0) {
        ::GetWindowTextW(combo, url.GetBuffer(length + 1), length + 1);
        url.ReleaseBuffer();
    }
    if (url.IsEmpty()) return;
    m_url = url;
    // A history that cannot be written stays as it was; the address still goes on.
    CString text;
    if (SUCCEEDED(WriteHistory(MergeHistory(url, m_history), text))) m_historyText = text;
    EndDialog(IDOK);
}
