#include "platform/Wnd.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace {

// From each HWND to its CWnd, kept in the process: every message looks its
// object up, and a window property costs a round trip to the window server
// where the system keeps properties outside the process.
SRWLOCK g_windowsLock = SRWLOCK_INIT;

std::unordered_map<HWND, CWnd*>& Windows()
{
    static auto* const windows = new std::unordered_map<HWND, CWnd*>;
    return *windows;
}

// The window handlers (and holds) on this thread's stack, and what to let go of
// (windows to delete, references to release) once the outermost of them has
// returned, in the order it was let go of.
struct Unwinding {
    int handlers = 0;
    std::vector<std::function<void()>> deletions;
};
thread_local Unwinding t_unwinding;

void DeleteUnwoundWindows(Unwinding& unwinding = t_unwinding)
{
    // A deletion destroys windows, whose handlers run and return meanwhile; what
    // an object lets go of in its destructor goes at once, while its owners
    // (the main window a page refers to) are still there.
    while (!unwinding.deletions.empty()) {
        std::vector<std::function<void()>> now;
        now.swap(unwinding.deletions);
        for (const auto& letGo : now) letGo();
    }
}

// The deletions left for the thread's next message: a message-only window of the
// thread runs them once no handler is on the stack (the outermost one runs them
// otherwise).
constexpr UINT kDeleteUnwound = WM_APP + 1;

LRESULT CALLBACK DeletionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kDeleteUnwound) return ::DefWindowProcW(window, message, wParam, lParam);
    CWnd::DeleteUnwoundNow();
    return 0;
}

HWND DeletionWindow()
{
    thread_local HWND window = nullptr;
    if (window && ::IsWindow(window)) return window;
    const wchar_t* const className = L"CorvixDeleteUnwound";
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (!::GetClassInfoExW(::GetModuleHandleW(nullptr), className, &windowClass)) {
        windowClass.lpfnWndProc = &DeletionWindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        ::RegisterClassExW(&windowClass);
    }
    window = ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                               nullptr);
    return window;
}

} // namespace

CWnd::~CWnd()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    if (!window) return nullptr;
    ::AcquireSRWLockShared(&g_windowsLock);
    const auto found = Windows().find(window);
    CWnd* object = found != Windows().end() ? found->second : nullptr;
    ::ReleaseSRWLockShared(&g_windowsLock);
    return object;
}

const wchar_t* CWnd::RegisterWindowClass(const wchar_t* className, UINT classStyle, HCURSOR cursor, HBRUSH background)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), className, &windowClass)) return className;
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &StaticWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = cursor ? cursor : ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    return ::RegisterClassExW(&windowClass) ? className : nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                    HWND parent, UINT_PTR idOrMenu)
{
    if (m_hWnd) return FALSE;
    // The window attaches itself to 'this' on its first message (see StaticWindowProc).
    const HWND window = ::CreateWindowExW(exStyle, className, title, style, rect.left, rect.top,
                                          rect.right - rect.left, rect.bottom - rect.top, parent,
                                          reinterpret_cast<HMENU>(idOrMenu), ::GetModuleHandleW(nullptr), this);
    return window != nullptr;
}

bool CWnd::Attach(HWND window)
{
    if (m_hWnd || !window) return false;
    ::AcquireSRWLockExclusive(&g_windowsLock);
    const bool added = Windows().emplace(window, this).second;
    ::ReleaseSRWLockExclusive(&g_windowsLock);
    if (!added) return false;
    m_hWnd = window;
    return true;
}

void CWnd::Detach()
{
    if (!m_hWnd) return;
    if (m_previousProc && ::IsWindow(m_hWnd))
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    ::AcquireSRWLockExclusive(&g_windowsLock);
    const auto found = Windows().find(m_hWnd);
    if (found != Windows().end() && found->second == this) Windows().erase(found);
    ::ReleaseSRWLockExclusive(&g_windowsLock);
    m_previousProc = nullptr;
    m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    if (!Attach(window)) return FALSE;
    PreSubclassWindow();
    m_previousProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticWindowProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, HWND parent)
{
    const HWND item = ::GetDlgItem(parent, int(id));
    return item ? SubclassWindow(item) : FALSE;
}

BOOL CWnd::WalkPreTranslateTree(MSG* message)
{
    for (HWND window = message->hwnd; window; window = ::GetAncestor(window, GA_PARENT)) {
        CWnd* object = FromHandlePermanent(window);
        if (object && object->PreTranslateMessage(message)) return TRUE;
        if (!(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

CString CWnd::GetWindowText() const
{
    CString text;
    const int length = ::GetWindowTextLengthW(m_hWnd);
    if (length > 0) {
        const int copied = ::GetWindowTextW(m_hWnd, text.GetBufferSetLength(length + 1), length + 1);
        text.ReleaseBuffer(copied);
    }
    return text;
}

const MessageMap* CWnd::GetMessageMap() const
{
    static const MessageMap map{nullptr, {}};
    return &map;
}

MessageHandler CWnd::FindHandler(UINT message) const
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base)
        for (const MessageHandlerEntry& entry : map->entries)
            if (entry.message == message) return entry.handler;
    return nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const MessageHandler handler = FindHandler(message)) return (this->*handler)(wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const MessageHandler handler = FindHandler(ReflectedMessage(message));
    if (!handler) return false;
    // The handler runs as a message of the control: Default() then means the reflected one.
    const HandledMessage outer = m_current;
    m_current = {ReflectedMessage(message), wParam, lParam};
    *result = (this->*handler)(wParam, lParam);
    m_current = outer;
    return true;
}

bool CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND: child = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY:
        if (lParam) child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlType != ODT_MENU) child = item->hwndItem;
        break;
    }
    default: return false;
    }
    CWnd* control = FromHandlePermanent(child);
    return control && control->OnChildNotify(message, wParam, lParam, result);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_previousProc) return ::CallWindowProcW(m_previousProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CALLBACK CWnd::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* self = FromHandlePermanent(window);
    if (!self && message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<CWnd*>(create->lpCreateParams);
        if (self && !self->Attach(window)) self = nullptr;
    }
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);

    // Declared first, so that it ends last: its end may delete 'self'.
    const CUnwindHold handling;
    const HandledMessage outer = self->m_current;
    self->m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (!ReflectToChild(message, wParam, lParam, &result)) result = self->WindowProc(message, wParam, lParam);
    self->m_current = outer;

    if (message == WM_NCDESTROY) {
        self->Detach();
        self->PostNcDestroy();  // a class that deletes itself does it here
    }
    return result;
}

void CWnd::DeleteWhenUnwound()
{
    // Already waiting: its round deletes it, once.
    if (m_deleteWhenUnwound) return;
    if (t_unwinding.handlers == 0) {
        delete this;
    } else {
        m_deleteWhenUnwound = true;
        t_unwinding.deletions.emplace_back([this] { delete this; });
    }
}

void ReleaseWhenUnwound(IUnknown* object)
{
    if (!object) return;
    if (t_unwinding.handlers == 0) object->Release();
    else t_unwinding.deletions.emplace_back([object] { object->Release(); });
}

bool HandlersOnStack() { return t_unwinding.handlers != 0; }

void CWnd::DeleteUnwoundNow()
{
    if (t_unwinding.handlers == 0) DeleteUnwoundWindows();
}

CUnwindHold::CUnwindHold(bool outsideCaller) : m_outsideCaller(outsideCaller)
{
    ++t_unwinding.handlers;
}

CUnwindHold::~CUnwindHold()
{
    // The thread's record is looked up once: every hold ends here.
    Unwinding& unwinding = t_unwinding;
    if (--unwinding.handlers != 0 || unwinding.deletions.empty()) return;
    if (m_outsideCaller) {
        const HWND later = DeletionWindow();
        if (later && ::PostMessageW(later, kDeleteUnwound, 0, 0)) return;
    }
    DeleteUnwoundWindows(unwinding);
}
