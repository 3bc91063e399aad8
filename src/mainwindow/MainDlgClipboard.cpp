// The clipboard texts of copied items and sources: the program's own format, or
// plain text when "copypastetext" asks for it.
#include <cstring>
#include <cwchar>
#include <utility>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

// The window's registered format, or plain text.
UINT SourceTextFormat(UINT registered, bool plainText)
{
    return plainText ? CF_UNICODETEXT : registered;
}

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

} // namespace

BOOL CCorvixMavrenDlg::GetClipboardText(CString& text, UINT format)
{
    text.Empty();
    ClipboardSession clipboard(m_hWnd);
    if (!clipboard.IsOpen()) return FALSE;
    // The text may lack its terminator: it is never read past its block.
    const HANDLE data = format ? GetClipboardData(format) : nullptr;
    if (const auto* chars = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr) {
        text = CString(chars, int(wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t))));
        GlobalUnlock(data);
    }
    return clipboard.Close();
}

HRESULT CCorvixMavrenDlg::SetClipboardText(const wchar_t* text, UINT format)
{
    if (!text) return S_FALSE;
    ClipboardSession clipboard(m_hWnd);
    RETURN_LAST_ERROR_IF(!clipboard.IsOpen());
    RETURN_LAST_ERROR_IF(!EmptyClipboard());
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
    RETURN_LAST_ERROR_IF(!memory);
    void* target = GlobalLock(memory.Get());
    RETURN_LAST_ERROR_IF(!target);
    std::memcpy(target, text, bytes);
    GlobalUnlock(memory.Get());
    RETURN_LAST_ERROR_IF(!SetClipboardData(format, memory.Get()));
    memory.Release();  // the clipboard owns it now
    return S_OK;
}

void CCorvixMavrenDlg::GetPasteText(CString& text)
{
    GetClipboardText(text, SourceTextFormat(m_clipboardFormat, m_settings.m_copyPasteText != 0));
}

void CCorvixMavrenDlg::GetPasteTextOrPlain(CString& text)
{
    GetPasteText(text);
    if (text.IsEmpty()) GetClipboardText(text, CF_UNICODETEXT);
}

HRESULT CCorvixMavrenDlg::SetClipboardSourceText(const CString& text)
{
    const UINT format = SourceTextFormat(m_clipboardFormat, m_settings.m_copyPasteText != 0);
    RETURN_LAST_ERROR_IF(format == 0);
    return SetClipboardText(text, format);
}
