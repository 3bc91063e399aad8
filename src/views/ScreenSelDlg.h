// CScreenSelDlg: the screen-region picker. A modal window over the whole virtual
// screen shows a frozen picture of the desktop, greys everything outside the
// current choice, follows the mouse with a crosshair and an information box,
// snaps to windows under the mouse and lets the user drag a rectangle. After
// IDOK the caller reads the selection, target window, client flag and monitor name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Handles.h"
#include "platform/ScopedSelect.h"
#include "views/MonitorList.h"

// A window the choice may snap to: its client or whole window rectangle on the screen.
struct ScreenCandidate {
    HWND window;
    RECT rect;
    int32_t client;  // 1: the client area, 0: the window rectangle
};

class CScreenSelDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 155;

    explicit CScreenSelDlg(HWND parent = nullptr);

    // The window enumeration callback: two candidates per window that may be
    // chosen, onto the std::vector<ScreenCandidate> the value points to.
    static BOOL CALLBACK WindowsEnumProc(HWND window, LPARAM candidates);
    static std::vector<ScreenCandidate> ListCandidates();

    // A row of 24-bit blue-green-red pixels in grey: the luma of each in all three bytes.
    static void GreyRow(const BYTE* colour, BYTE* grey, LONG width);

    // The snapshot in colour where the selection (client coordinates) is, grey
    // around it; all in colour without a selection.
    static void PaintSnapshot(HDC dc, HDC colour, HDC grey, SIZE size, const RECT& selection);
    // The information box on the screen for a text of that size: below right of
    // the cursor, moved to its other side where it would leave the cursor's monitor.
    static RECT PlaceInformationBox(POINT cursor, SIZE text, const CMonitorList& monitors);

    // The choice while hovering at 'cursor' (on the screen) over these candidates.
    void Hover(POINT cursor, const std::vector<ScreenCandidate>& candidates);
    // The choice while dragging from 'press' to 'current' (both on the screen).
    void Drag(POINT press, POINT current, const std::vector<ScreenCandidate>& candidates);

    // In screen coordinates, or relative to the target rectangle's corner when
    // there is a target; empty when the choice is a whole window or monitor.
    RECT m_selection{};
    HWND m_target = nullptr;
    int32_t m_client = 0;
    CString m_monitorName;  // the monitor's device name when a whole monitor is chosen
    int32_t m_buttonDown = 0;
    int32_t m_dragging = 0;
    POINT m_pressPoint{};    // client coordinates
    POINT m_currentPoint{};  // client coordinates
    RECT m_targetRect{};     // on the screen
    CMonitorList m_monitors;

protected:
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

private:
    // A 24-bit picture of the virtual screen's size in a memory device context.
    struct Picture {
        UniqueCreatedDc dc;
        UniqueGdiObject bitmap;
        std::unique_ptr<ScopedSelect> selected;
        BYTE* bits = nullptr;
        bool Create(HDC reference, SIZE size);
    };

    POINT ToScreen(POINT client) const;
    void Paint(HDC target);
    void DrawInformation(HDC dc, POINT cursorClient);

    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBackground(WPARAM wParam, LPARAM lParam);

    SIZE m_size{};
    Picture m_colour;
    Picture m_grey;
    Picture m_back;
};
