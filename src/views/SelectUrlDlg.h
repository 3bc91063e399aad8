// CSelectUrlDlg: asks for the address of a live stream, offering the addresses
// entered before, newest first. The history travels in and out as one XML text
// ("configuration" with one "val" element per address, in its attribute "val");
// the caller keeps it and stores the text given back after OK.
#pragma once

#include <cstddef>
#include <vector>

#include "mainwindow/ButtonSkin.h"
#include "views/SkinnedDlg.h"

class CSelectUrlDlg : public CSkinnedDlg {
public:
    static constexpr UINT kTemplateId = 146;
    static constexpr int kUrlCombo = 1035;
    // The history is read back from the settings store, so it is bounded on the
    // way in as well as out: at most this many entries, none longer than the
    // system's address limit, and nothing from a text larger than the bound.
    static constexpr size_t kMaxEntries = 50;
    static constexpr int kMaxUrlLength = 2083;
    static constexpr size_t kMaxHistoryBytes = 256 * 1024;

    explicit CSelectUrlDlg(HWND parent = nullptr) : CSkinnedDlg(kTemplateId, parent) {}

    // In: the edit field's first text; out after IDOK: the confirmed address.
    CString m_url;
    // In and out: the history document.
    CString m_historyText;
    std::vector<CString> m_history;

    // The addresses of a history text, newest first, within the bounds above;
    // none for a text that does not load or is too large.
    static std::vector<CString> ReadHistory(const wchar_t* text);
    // The address first, then the old entries without empty ones and without the
    // address in any letter case, at most kMaxEntries; entries over the length bound stay out.
    static std::vector<CString> MergeHistory(const CString& url, const std::vector<CString>& old);
    // The history document of these entries; 'text' is set only on success.
    static HRESULT WriteHistory(const std::vector<CString>& entries, CString& text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CButtonSkin m_ok, m_cancel;
};
