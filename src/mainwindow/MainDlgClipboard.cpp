// The clipboard texts of copied items and sources: the program's own format, or
// plain text when "copypastetext" asks for it.
#include <cstring>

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
        m_open = OpenClipboard(window) != FALSE;
    }
    ~ClipboardSession()
    {
        if (m_open) CloseClipboard();
        if (m_helper) DestroyWindow(m_helper);
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    bool IsOpen() const { return m_open; }

private:
    HWND m_helper = nullptr;
    bool m_open = false;
};

// The Unicode text held in the clipboard under 'format'; empty when none. The
// text may lack its terminator: it is never read past its block.
CString ReadClipboardText(HWND window, UINT format)
{
    ClipboardSession clipboard(window);
    if (!format || !clipboard.IsOpen()) return CString();
    HANDLE data = GetClipboardData(format);
    const wchar_t* chars = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (!chars) return CString();
    CString text(chars, int(wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t))));
    GlobalUnlock(data);
    return text;
}

} // namespace

void CCorvixMavrenDlg::GetPasteText(CString& text)
{
    text = ReadClipboardText(m_hWnd, SourceTextFormat(m_clipboardFormat, m_settings.m_copyPasteText != 0));
}

void CCorvixMavrenDlg::GetPasteTextOrPlain(CString& text)
{
    GetPasteText(text);
    if (text.IsEmpty()) text = ReadClipboardText(m_hWnd, CF_UNICODETEXT);
}

HRESULT CCorvixMavrenDlg::SetClipboardSourceText(const CString& text)
{
    const UINT format = SourceTextFormat(m_clipboardFormat, m_settings.m_copyPasteText != 0);
    RETURN_LAST_ERROR_IF(format == 0);
    const size_t bytes = (size_t(text.GetLength()) + 1) * sizeof(wchar_t);
    UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    RETURN_LAST_ERROR_IF(!memory);
    void* target = GlobalLock(memory.Get());
    RETURN_LAST_ERROR_IF(!target);
    std::memcpy(target, static_cast<const wchar_t*>(text), bytes);
    GlobalUnlock(memory.Get());
    ClipboardSession clipboard(m_hWnd);
    RETURN_LAST_ERROR_IF(!clipboard.IsOpen());
    RETURN_LAST_ERROR_IF(!EmptyClipboard());
    RETURN_LAST_ERROR_IF(!SetClipboardData(format, memory.Get()));
    memory.Release();  // the clipboard owns it now
    return S_OK;
}
