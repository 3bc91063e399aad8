// CFakeCursor: a mouse cursor shape drawn into a layered, top-most window that
// never takes the activation, so that a cursor shows where the real one is not
// drawn. The shape keeps its size on screen when the window moves to a monitor
// of another DPI, and its hotspot stays on the same screen point.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Dialog.h"
#include "platform/Handles.h"

class CFakeCursor : public CDialog {
public:
    static constexpr UINT kTemplateId = 203;

    CFakeCursor() : CDialog(kTemplateId) {}

    // Frees the module loaded before, then loads 'path' for its resources only;
    // an empty or null path leaves none. A shape not from the system cursors is
    // loaded again from the module now in place. The failure as HRESULT.
    HRESULT LoadResourceModule(const wchar_t* path);
    // Stores the id and loads that cursor from the system cursors or from the
    // resource module (the system cursors again without one); the shape is none
    // when that fails. Redraws when the window exists. Always 0.
    int LoadCursorShape(uint16_t id, BOOL fromSystem);
    // Draws the shape at the size of the current DPI into the window; moves the
    // window first when the DPI changed, so that the hotspot stays put.
    void DrawCursor();

    HCURSOR m_cursor = nullptr;  // shared or module cursors: never destroyed
    POINT m_hotspot{};
    uint32_t m_newDpi = 96, m_currentDpi = 96, m_baseDpi = 96;
    UniqueModule m_resourceModule;
    uint16_t m_cursorId = 32512;  // IDC_ARROW
    int32_t m_systemCursor = 1;

protected:
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

private:
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
};
