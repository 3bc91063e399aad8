// The clipboard texts of copied items and sources: the program's own format, or
// plain text beside it when "copypastetext" asks for it.
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <utility>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

// Opens the clipboard for the window, or for a hidden helper window while the main
// window has none (the clipboard needs an owner to take data).
class ClipboardSession {
public:
    explicit ClipboardSession(HWND window)
    {
        if (!window) {
            m_helper = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            window = m_helper;
        }
        // Another program (a clipboard manager, another copy of ours) may hold the
        // clipboard for a moment: try again for up to half a second.
        for (int attempt = 0; attempt < kOpenAttempts && !m_open; ++attempt) {
            if (attempt) Sleep(kOpenRetryMs);
            m_open = OpenClipboard(window) != FALSE;
        }
    }
    ~ClipboardSession()
    {
        Close();
        if (m_helper) DestroyWindow(m_helper);
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    bool IsOpen() const { return m_open; }
    // CloseClipboard's result; 0 when the clipboard was not open.
    BOOL Close() { return std::exchange(m_open, false) ? CloseClipboard() : FALSE; }

private:
    static constexpr int kOpenAttempts = 10;
    static constexpr DWORD kOpenRetryMs = 50;
    HWND m_helper = nullptr;
    bool m_open = false;
};

// The text of one format of the open clipboard; it may lack its terminator and
// is never read past its block. Empty when the format is not there.
CString OpenClipboardText(UINT format)
{
    CString text;
    const HANDLE data = format ? GetClipboardData(format) : nullptr;
    if (const auto* chars = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr) {
        text = CString(chars, int(wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t))));
        GlobalUnlock(data);
    }
    return text;
}

// Replaces the clipboard's content with the text in each of the formats.
HRESULT PutClipboardText(HWND window, const wchar_t* text, std::initializer_list<UINT> formats)
{
    if (!text) return S_FALSE;
    ClipboardSession clipboard(window);
    RETURN_LAST_ERROR_IF(!clipboard.IsOpen());
    RETURN_LAST_ERROR_IF(!EmptyClipboard());
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    for (const UINT format : formats) {
        UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
        RETURN_LAST_ERROR_IF(!memory);
        void* target = GlobalLock(memory.Get());
        RETURN_LAST_ERROR_IF(!target);
        std::memcpy(target, text, bytes);
        GlobalUnlock(memory.Get());
        RETURN_LAST_ERROR_IF(!SetClipboardData(format, memory.Get()));
        memory.Release();  // the clipboard owns it now
    }
    return S_OK;
}

} // namespace

BOOL CCorvixMavrenDlg::GetClipboardText(CString& text, UINT format)
{
    text.Empty();
    ClipboardSession clipboard(m_hWnd);
    if (!clipboard.IsOpen()) return FALSE;
    text = OpenClipboardText(format);
    return clipboard.Close();
}

HRESULT CCorvixMavrenDlg::SetClipboardText(const wchar_t* text, UINT format)
{
    return PutClipboardText(m_hWnd, text, {format});
}

// Pages put plain text on the clipboard too: as plain text a copy is the
// program's own only while its own format holds the same text beside it.
void CCorvixMavrenDlg::GetPasteText(CString& text)
{
    text.Empty();
    ClipboardSession clipboard(m_hWnd);
    if (!clipboard.IsOpen()) return;
    text = OpenClipboardText(m_clipboardFormat);
    if (m_settings.m_copyPasteText != 0 && OpenClipboardText(CF_UNICODETEXT) != text) text.Empty();
}

bool CCorvixMavrenDlg::GetPasteTextOrPlain(CString& text)
{
    GetPasteText(text);
    if (!text.IsEmpty()) return true;
    GetClipboardText(text, CF_UNICODETEXT);
    return false;
}

HRESULT CCorvixMavrenDlg::SetClipboardSourceText(const CString& text)
{
    RETURN_LAST_ERROR_IF(m_clipboardFormat == 0);
    if (m_settings.m_copyPasteText != 0) return PutClipboardText(m_hWnd, text, {CF_UNICODETEXT, m_clipboardFormat});
    return PutClipboardText(m_hWnd, text, {m_clipboardFormat});
}
