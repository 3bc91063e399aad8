// What the scenes' add and remove operations look up in the main window: items
// by id across every scene, and the clipboard's source text.
#include <windows.h>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

bool CCorvixMavrenDlg::FindItemByGuid(ComPtr<CVideoItem>& item, const GUID& id) const
{
    item.Reset();
    // The walk takes nested scenes as scenes of their own, so groups need no search.
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        return !scene.FindItemByGuid(item, id, false);
    });
    return item;
}

namespace {

// Closes the clipboard at the end of a scope.
class OpenClipboardScope {
public:
    OpenClipboardScope() : m_open(OpenClipboard(nullptr) != FALSE) {}
    ~OpenClipboardScope()
    {
        if (m_open) CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

// The Unicode text held in the clipboard under 'format'; empty when none.
CString ClipboardText(UINT format)
{
    if (!format) return CString();
    OpenClipboardScope clipboard;
    if (!clipboard.IsOpen()) return CString();
    HANDLE data = GetClipboardData(format);
    if (!data) return CString();
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text) return CString();
    // The text may lack its terminator: never read past the block.
    const size_t limit = GlobalSize(data) / sizeof(wchar_t);
    size_t length = 0;
    while (length < limit && text[length]) ++length;
    CString result(text, static_cast<int>(length));
    GlobalUnlock(data);
    return result;
}

} // namespace

void CCorvixMavrenDlg::GetPasteTextOrPlain(CString& text) const
{
    text = ClipboardText(m_copyPasteText ? CF_UNICODETEXT : m_clipboardFormat);
    if (text.IsEmpty()) text = ClipboardText(CF_UNICODETEXT);
}
