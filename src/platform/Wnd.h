// CWnd: a C++ object over one HWND. Messages reach the virtual WindowProc, which
// looks them up in the class's handler table (most derived class first) and
// otherwise passes them to the window's default procedure.
//
// A class lists its handlers once:
//     const MessageMap* CMyDlg::GetMessageMap() const
//     {
//         static const MessageHandlerEntry entries[] = {OnMessage(WM_TIMER, &CMyDlg::OnTimer)};
//         static const MessageMap map{CDialog::GetMessageMap(), entries};
//         return &map;
//     }
// A handler is LRESULT Handler(WPARAM, LPARAM); it may call Default() to run the
// default processing of the message it is handling.
//
// WM_COMMAND, WM_NOTIFY and WM_DRAWITEM from a control whose window is a CWnd are
// offered to that control first, as the message plus kReflectBase in its own
// table (ReflectedMessage(WM_COMMAND) and so on); when it has no entry, the parent
// handles the message as usual.
#pragma once

#include <windows.h>

#include <span>

#include "platform/String.h"

class CWnd;

// A message a parent passes back to the control that sent it.
constexpr UINT kReflectBase = WM_USER + 0x1C00;
constexpr UINT ReflectedMessage(UINT message) { return kReflectBase + message; }

using MessageHandler = LRESULT (CWnd::*)(WPARAM, LPARAM);

struct MessageHandlerEntry {
    UINT message;
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* base;
    std::span<const MessageHandlerEntry> entries;
};

template <class Window> MessageHandlerEntry OnMessage(UINT message, LRESULT (Window::*handler)(WPARAM, LPARAM))
{
    return {message, static_cast<MessageHandler>(handler)};
}

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    static CWnd* FromHandlePermanent(HWND window);

    // A window of a class registered with RegisterWindowClass.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                  HWND parent, UINT_PTR idOrMenu);
    // Registers a window class whose windows are CWnd objects; returns the class name.
    static const wchar_t* RegisterWindowClass(const wchar_t* className, UINT classStyle = 0,
                                              HCURSOR cursor = nullptr, HBRUSH background = nullptr);
    // Takes over an existing window's messages until the window is destroyed.
    BOOL SubclassWindow(HWND window);
    // Takes over the dialog item 'id' of 'parent'.
    BOOL SubclassDlgItem(UINT id, HWND parent);
    virtual BOOL DestroyWindow();
    // Deletes the object now, or, while any window's message is being handled on this thread, once the outermost
    // handler has returned: an outgoing call from a handler (an automation event) can let in the release that
    // ends the window's owner, and the handler may be one of a window the object owns (a page of the window).
    void DeleteWhenUnwound();
    // Lets go at once of what waits for the thread's next message, unless a handler
    // or hold of ours is on the stack: for a thread whose message loop has ended,
    // before the objects the waiting ones refer to (the main window) go.
    static void DeleteUnwoundNow();
    // A message about to be dispatched by a message loop; true when it was
    // consumed. The window that gets it and then each parent up to its top-level
    // window are asked in turn (WalkPreTranslateTree).
    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }
    static BOOL WalkPreTranslateTree(MSG* message);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(m_hWnd, id, elapseMs, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
    void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
    CString GetWindowText() const;
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's own default processing: the procedure it had before it was ours.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();
    // The message being handled.
    UINT CurrentMessage() const { return m_current.message; }
    virtual const MessageMap* GetMessageMap() const;
    // Runs when SubclassWindow has attached the window, before its messages reach us.
    virtual void PreSubclassWindow() {}
    // A message the parent reflects; true when this control's table handles it.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Runs after the window is gone; a class that deletes itself does it here.
    virtual void PostNcDestroy() {}

    bool Attach(HWND window);
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_previousProc = nullptr;

private:
    struct HandledMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    void Detach();
    // Finds the handler of 'message' in the class's tables.
    MessageHandler FindHandler(UINT message) const;
    // Offers a control's WM_COMMAND, WM_NOTIFY or WM_DRAWITEM to the control's object.
    static bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    HandledMessage m_current{};
    bool m_deleteWhenUnwound = false;
};

// Counts as a window handler on this thread's stack while it lives, so that
// nothing let go of with DeleteWhenUnwound or ReleaseWhenUnwound goes under it: for a frame that
// pumps messages or calls out while no handler of ours is below it, and goes on
// using what a message handled meanwhile may let go of.
class CUnwindHold {
public:
    // 'outsideCaller': a caller outside the program (a browser calling back) is
    // above this frame and may still use what it called once the frame has
    // returned; what is let go of meanwhile then goes on the thread's next
    // message instead of when the hold ends.
    explicit CUnwindHold(bool outsideCaller = false);
    ~CUnwindHold();
    CUnwindHold(const CUnwindHold&) = delete;
    CUnwindHold& operator=(const CUnwindHold&) = delete;

private:
    bool m_outsideCaller;
};

// Releases a reference now, or, while a handler or hold of ours is on the
// stack, when DeleteWhenUnwound would delete a window let go of then: for an
// object whose windows' frames may be below (a view a client removes while its
// page's file dialog is open).
void ReleaseWhenUnwound(IUnknown* object);
// A window handler or hold of ours is on this thread's stack: what is let go of
// with DeleteWhenUnwound or ReleaseWhenUnwound now waits for it.
bool HandlersOnStack();

// The window of an optional CWnd, or null.
inline HWND SafeHwnd(const CWnd* window) { return window ? window->m_hWnd : nullptr; }
