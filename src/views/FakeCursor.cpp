#include "views/FakeCursor.h"

#include "html/HtmlDialogHelpers.h"
#include "platform/HResult.h"
#include "platform/ScopedSelect.h"
#include "platform/WindowDc.h"

HRESULT CFakeCursor::LoadResourceModule(const wchar_t* path)
{
    m_resourceModule.Reset();
    HRESULT loaded = S_OK;
    if (path && *path) {
        m_resourceModule.Reset(
            ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        if (!m_resourceModule) loaded = HResultFromLastError();
    }
    // A shape of the module's own came from the module just let go (or was asked
    // for before its module came): it is taken again from the one now in place.
    if (!m_systemCursor) LoadCursorShape(m_cursorId, FALSE);
    return loaded;
}

int CFakeCursor::LoadCursorShape(uint16_t id, BOOL fromSystem)
{
    m_cursorId = id;
    m_systemCursor = fromSystem ? 1 : 0;
    // Without a module loaded the null module answers: the system cursor of that id.
    m_cursor = ::LoadCursorW(fromSystem ? nullptr : m_resourceModule.Get(), MAKEINTRESOURCEW(id));
    ICONINFO info{};
    if (m_cursor && ::GetIconInfo(m_cursor, &info)) {
        // Only the hotspot is kept.
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        m_hotspot = {LONG(info.xHotspot), LONG(info.yHotspot)};
    } else {
        m_cursor = nullptr;
    }
    if (m_hWnd) DrawCursor();
    return 0;
}

BOOL CFakeCursor::OnInitDialog()
{
    if (!m_cursor) return TRUE;
    int32_t dpi[1] = {96};
    ScaleForMonitorDpi(m_hWnd, dpi, 1, MONITOR_DEFAULTTONEAREST);
    m_newDpi = m_currentDpi = m_baseDpi = uint32_t(dpi[0]);
    DrawCursor();
    return TRUE;
}

void CFakeCursor::DrawCursor()
{
    if (!m_hWnd || m_baseDpi == 0) return;
    RECT rect{};
    GetWindowRect(&rect);
    POINT position{rect.left, rect.top};
    const bool moved = m_newDpi != m_currentDpi;
    if (moved) {
        const LONG base = LONG(m_baseDpi), current = LONG(m_currentDpi), next = LONG(m_newDpi);
        position.x = rect.left + m_hotspot.x * current / base - next * m_hotspot.x / base;
        position.y = rect.top + m_hotspot.y * current / base - next * m_hotspot.y / base;
        m_currentDpi = m_newDpi;
    }
    SIZE size{LONG(::GetSystemMetrics(SM_CXCURSOR) * m_currentDpi / m_baseDpi),
              LONG(::GetSystemMetrics(SM_CYCURSOR) * m_currentDpi / m_baseDpi)};
    WindowDc screen(nullptr);
    UniqueCreatedDc memory(::CreateCompatibleDC(screen.Get()));
    UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen.Get(), size.cx, size.cy));
    if (!memory || !bitmap) return;
    ScopedSelect selected(memory.Get(), bitmap.Get());
    if (m_cursor) ::DrawIconEx(memory.Get(), 0, 0, m_cursor, size.cx, size.cy, 0, nullptr, DI_NORMAL | DI_COMPAT);
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, screen.Get(), moved ? &position : nullptr, &size, memory.Get(), &origin, 0, &blend,
                          ULW_ALPHA);
}

const MessageMap* CFakeCursor::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {OnMessage(WM_DPICHANGED, &CFakeCursor::OnDpiChanged)};
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT CFakeCursor::OnDpiChanged(WPARAM wParam, LPARAM)
{
    m_newDpi = HIWORD(wParam);
    DrawCursor();
    return 0;
}
