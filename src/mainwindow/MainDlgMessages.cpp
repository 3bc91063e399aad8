// The main window's messages and keys: the message map, the private messages
// posted by engines and sources (a pointer in wParam is only a key: the object is
// found again, and a message for one that is gone does nothing), the keyboard
// hook's keys and the presentation-modified step.
#include <algorithm>
#include <cwchar>
#include <functional>
#include <iterator>

#include "app/CorvixMavrenProxy.h"
#include "core/KeyValueNode.h"
#include "core/Log.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/SourceObjectXml.h"
#include "sources/VideoSource.h"
#include "views/InputDlg.h"

namespace {

constexpr UINT kPreloadedGraphMessage = WM_USER + 9;   // 1033
constexpr UINT kFlashConfigMessage = WM_USER + 10;     // 1034
constexpr UINT kExternalSourceMessage = WM_USER + 11;  // 1035
constexpr UINT kEncoderMessage = WM_USER + 19;         // 1043
constexpr UINT kDeviceOutputMessage = WM_USER + 20;    // 1044
constexpr UINT kOutputGraphMessage = WM_USER + 23;     // 1047
constexpr UINT kTransitionDoneMessage = CVideoThread::kTransitionDoneMessage;  // 1051
constexpr UINT kReplayObjectMessage = WM_USER + 28;    // 1052
constexpr int kBackground = 0, kText = 1, kPanel = 2;  // of m_skinColors
constexpr int kBackgroundBrush = 0, kPanelBrush = 1;   // of m_skinBrushes

// Whether the window is an edit box, where keys are text.
bool IsTextBox(HWND window)
{
    wchar_t className[16] = {};
    return window && ::GetClassNameW(window, className, int(std::size(className))) &&
           (_wcsicmp(className, L"Edit") == 0 || _wcsnicmp(className, L"RichEdit", 8) == 0);
}

// The 'B' key's prompts for a streaming command, by the modifiers held: Ctrl and
// Alt stop, Ctrl alone starts a local test recording, no Ctrl changes an output.
struct StreamingPrompt {
    const wchar_t* title;
    const wchar_t* text;
    const wchar_t* command;
    bool emptyMeansNoText;
};
const StreamingPrompt kStreamingPrompts[] = {
    {L"Stop streaming", L"CustomRTMP", L"stopstream", true},
    {L"Start streaming",
     L"<channel name=\"CustomRTMP\" filetype=\"mp4\" file=\"C:\\CorvixMavrenTest.mp4\">"
     L"<configuration><video codec=\"libx264ext\" /></configuration></channel>",
     L"startstream", false},
    {L"Change streaming", L"<configuration name=\"CustomRTMP\">\r\n</configuration>", L"changestream", false},
};

// Asks for the command's text and runs it with full access; Cancel runs nothing.
void PromptStreamingCommand(CCorvixMavrenDlg& dlg)
{
    const bool ctrl = dlg.m_keyStates[0] != 0, alt = dlg.m_keyStates[2] != 0;
    const StreamingPrompt& prompt = kStreamingPrompts[ctrl ? (alt ? 0 : 1) : 2];
    CInputDlg input(dlg.m_hWnd);
    input.m_title = prompt.title;
    input.m_text = prompt.text;
    if (input.DoModal() != IDOK) return;
    const bool noText = prompt.emptyMeansNoText && input.m_text.IsEmpty();
    const HRESULT hr = dlg.Call(prompt.command, noText ? nullptr : input.m_text.GetString(), 255);
    LogPrintf(L"%s returns 0x%08X\n", prompt.command, unsigned(hr));
}

using PrivateHandler = LRESULT (CCorvixMavrenDlg::*)(WPARAM, LPARAM);
struct PrivateMessage {
    UINT message;
    PrivateHandler handler;
};

// The item of the tree (the item or one of its children, at any depth) that matches.
CVideoItem* FindInItemTree(CVideoItem& item, const std::function<bool(CVideoItem&)>& match)
{
    if (match(item)) return &item;
    for (const ComPtr<CVideoItem>& child : item.m_children)
        if (CVideoItem* found = child ? FindInItemTree(*child, match) : nullptr) return found;
    return nullptr;
}

CVideoItem* FindInScene(const CVideoPlaceConfig* scene, const std::function<bool(CVideoItem&)>& match)
{
    if (!scene) return nullptr;
    for (const ComPtr<CVideoItem>& item : scene->m_items)
        if (CVideoItem* found = item ? FindInItemTree(*item, match) : nullptr) return found;
    return nullptr;
}

HBRUSH KeptBrush(UniqueGdiObject& brush, COLORREF color)
{
    if (!brush) brush.Reset(::CreateSolidBrush(color));
    return static_cast<HBRUSH>(brush.Get());
}

} // namespace

bool CCorvixMavrenDlg::HandlePrivateMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    static constexpr PrivateMessage kMessages[] = {
        {kPreloadedGraphMessage, &CCorvixMavrenDlg::OnPreloadedGraphEvent},
        {kFlashConfigMessage, &CCorvixMavrenDlg::OnFlashConfigRequest},
        {kExternalSourceMessage, &CCorvixMavrenDlg::OnExternalSourceEvent},
        {kEncoderMessage, &CCorvixMavrenDlg::OnEncoderEvent},
        {kDeviceOutputMessage, &CCorvixMavrenDlg::OnDeviceOutputEvent},
        {kMetersMessage, &CCorvixMavrenDlg::OnMetersEvent},
        {kOutputGraphMessage, &CCorvixMavrenDlg::OnOutputGraphEvent},
        {kSourceGraphMessage, &CCorvixMavrenDlg::OnSourceGraphEvent},
        {kSourceObjectMessage, &CCorvixMavrenDlg::OnSourceObjectEvent},
        {kTransitionDoneMessage, &CCorvixMavrenDlg::OnTransitionDone},
        {kReplayObjectMessage, &CCorvixMavrenDlg::OnReplayObjectEvent},
        {WM_DPICHANGED, &CCorvixMavrenDlg::OnDpiChanged},
    };
    for (const PrivateMessage& entry : kMessages) {
        if (entry.message != message) continue;
        (this->*entry.handler)(wParam, lParam);
        return true;
    }
    return false;
}

const MessageMap* CCorvixMavrenDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_TIMER, &CCorvixMavrenDlg::OnTimerMessage),
        OnMessage(WM_CLOSE, &CCorvixMavrenDlg::OnClose),
        OnMessage(WM_CTLCOLORDLG, &CCorvixMavrenDlg::OnCtlColorDlg),
        OnMessage(WM_CTLCOLORSTATIC, &CCorvixMavrenDlg::OnCtlColorStatic),
        OnMessage(WM_CTLCOLORBTN, &CCorvixMavrenDlg::OnCtlColorBtn),
        OnMessage(WM_PAINT, &CCorvixMavrenDlg::OnPaint),
        OnMessage(WM_QUERYDRAGICON, &CCorvixMavrenDlg::OnQueryDragIcon),
        OnMessage(WM_MOVE, &CCorvixMavrenDlg::OnMove),
        OnMessage(WM_SIZE, &CCorvixMavrenDlg::OnSize),
        OnMessage(WM_GETMINMAXINFO, &CCorvixMavrenDlg::OnGetMinMaxInfo),
        OnMessage(WM_WINDOWPOSCHANGING, &CCorvixMavrenDlg::OnWindowPosChanging),
        OnMessage(kFollowHeldSizeMessage, &CCorvixMavrenDlg::OnFollowHeldSize),
        OnMessage(WM_SHOWWINDOW, &CCorvixMavrenDlg::OnShowWindow),
        OnMessage(kStartupNoticesMessage, &CCorvixMavrenDlg::OnStartupNotices),
        OnMessage(kShowChangesCarriedMessage, &CCorvixMavrenDlg::OnShowChangesCarried),
        OnMessage(kShowCheckSliceMessage, &CCorvixMavrenDlg::OnShowCheckSlice),
        OnMessage(WM_DESTROY, &CCorvixMavrenDlg::OnDestroy),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

void CCorvixMavrenDlg::OnOK()
{
    if (!m_automationOwner) EndMainDialog(IDOK);
}

void CCorvixMavrenDlg::OnCancel()
{
    if (!m_automationOwner) EndMainDialog(IDCANCEL);
}

void CCorvixMavrenDlg::EndMainDialog(int result)
{
    EndDialog(result);
    ::PostQuitMessage(0);
}

LRESULT CCorvixMavrenDlg::OnTimerMessage(WPARAM id, LPARAM)
{
    OnTimer(id);
    return Default();
}

bool CCorvixMavrenDlg::HideForAutomationClient()
{
    if (!m_automationOwner) return false;
    const CAutomationHold automation(m_appEvents.GetConsumer());
    if (automation) automation->Fire_OnClose();
    ShowWindow(SW_HIDE);
    return true;
}

LRESULT CCorvixMavrenDlg::OnClose(WPARAM, LPARAM)
{
    if (HideForAutomationClient()) return 0;
    ::PostQuitMessage(0);
    return Default();
}

LRESULT CCorvixMavrenDlg::OnCtlColorDlg(WPARAM, LPARAM)
{
    Default();
    KeptBrush(m_skinBrushes[kBackgroundBrush], m_skinColors[kBackground]);
    return LRESULT(MainDialogBrush());
}

HBRUSH CCorvixMavrenDlg::MainDialogBrush()
{
    return KeptBrush(m_skinBrushes[kPanelBrush], m_skinColors[kPanel]);
}

LRESULT CCorvixMavrenDlg::OnCtlColorStatic(WPARAM dc, LPARAM)
{
    Default();
    ::SetTextColor(HDC(dc), m_skinColors[kText]);
    ::SetBkColor(HDC(dc), m_skinColors[kBackground]);
    return LRESULT(KeptBrush(m_skinBrushes[kBackgroundBrush], m_skinColors[kBackground]));
}

LRESULT CCorvixMavrenDlg::OnCtlColorBtn(WPARAM, LPARAM)
{
    Default();
    return LRESULT(KeptBrush(m_skinBrushes[kBackgroundBrush], m_skinColors[kBackground]));
}

LRESULT CCorvixMavrenDlg::OnPaint(WPARAM, LPARAM)
{
    if (!::IsIconic(m_hWnd)) return Default();
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, WPARAM(dc), 0);
    RECT client{};
    GetClientRect(&client);
    const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    if (m_icon) ::DrawIcon(dc, x, y, m_icon.Get());
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CCorvixMavrenDlg::OnQueryDragIcon(WPARAM, LPARAM) { return LRESULT(m_icon.Get()); }

LRESULT CCorvixMavrenDlg::OnMove(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    // The first view's workspace objects follow where its window now is.
    if (!m_views.empty() && m_views[0] && m_views[0]->m_created) m_views[0]->m_video.SyncWorkspaceIfEngine();
    return result;
}

LRESULT CCorvixMavrenDlg::OnSize(WPARAM, LPARAM lParam)
{
    const LRESULT result = Default();
    CString client;
    client.Format(L"%d,%d", std::max(1, int(LOWORD(lParam))), std::max(1, int(HIWORD(lParam))));
    SetProperty(L"client", client, kFullAccess);
    return result;
}

LRESULT CCorvixMavrenDlg::OnGetMinMaxInfo(WPARAM, LPARAM lParam)
{
    const LRESULT result = Default();
    const SIZE smallest = SmallestWindowSize();
    auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
    info.ptMinTrackSize.x = std::max(info.ptMinTrackSize.x, smallest.cx);
    info.ptMinTrackSize.y = std::max(info.ptMinTrackSize.y, smallest.cy);
    return result;
}

LRESULT CCorvixMavrenDlg::OnWindowPosChanging(WPARAM, LPARAM lParam)
{
    const auto& position = *reinterpret_cast<const WINDOWPOS*>(lParam);
    const SIZE asked{position.cx, position.cy};
    const LRESULT result = Default();  // holds the window at its smallest size
    // A window manager that resized the host's window (Wine's on a desktop) is
    // not told that the window kept a larger size, so the host's window stays
    // small and cuts the panel off: a resize of our own brings it along.
    if (!(position.flags & SWP_NOSIZE) && (position.cx > asked.cx || position.cy > asked.cy))
        PostMessage(kFollowHeldSizeMessage, 0, 0);
    return result;
}

LRESULT CCorvixMavrenDlg::OnFollowHeldSize(WPARAM, LPARAM)
{
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // A resize to the size the window has already changes nothing: out by one and back.
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width + 1, height + 1, flags);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, flags);
    return 0;
}

LRESULT CCorvixMavrenDlg::OnShowWindow(WPARAM shown, LPARAM)
{
    const LRESULT result = Default();
    if (shown) {
        ScopedLock lock(m_startup.noticesLock);
        if (!m_startup.notices.empty()) PostMessage(kStartupNoticesMessage, 0, 0);
    }
    if (!shown || !m_elevatedStart) return result;
    m_elevatedStart = 0;
    CString program, suffix, parameters;
    program.Format(L"%s\\CorvixMavrenSrc.exe", GetProgramFolder());
    if (m_instance != 1) suffix.Format(L" #%d", int(m_instance));
    parameters.Format(L"\"%s\" \"CorvixMavren%s\" %u \"%s\"", m_channelName, suffix, unsigned(::GetCurrentProcessId()),
                      m_mutexName);
    // A program that is not there is not asked for (the shell would report it).
    if (::GetFileAttributesW(program) == INVALID_FILE_ATTRIBUTES) return result;
    const CString quoted = L"\"" + program + L"\"";
    ::ShellExecuteW(nullptr, L"runas", quoted, parameters, nullptr, SW_HIDE);
    return result;
}

HRESULT CCorvixMavrenDlg::OnPresentationModified()
{
    if (!m_presentationReady) return S_FALSE;
    for (size_t index = 0; index < m_views.size(); ++index) ResetViewFrameStats(int(index), 0);
    BuildPresentationXml();
    return S_OK;
}

BOOL CCorvixMavrenDlg::PreTranslateMessage(MSG* message)
{
    if (message->message == kKeyboardHookMessage && message->hwnd == m_hWnd) {
        OnMenuKeys(message->wParam, message->lParam);
        return TRUE;
    }
    // The window has no OK or Cancel button: Enter and Escape typed in it are
    // the keys of what has the focus. The dialog manager would make them the
    // IDOK and IDCANCEL that end the studio.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) return FALSE;
    return m_hWnd && ::IsDialogMessageW(m_hWnd, message);
}

void CCorvixMavrenDlg::OnMenuKeys(WPARAM key, LPARAM flags)
{
    int32_t* state = key == VK_CONTROL ? &m_keyStates[0] : key == VK_SHIFT ? &m_keyStates[1]
                   : key == VK_MENU    ? &m_keyStates[2] : nullptr;
    if (flags < 0 || (flags & 0x80000000)) {
        if (state) *state = 0;
        return;
    }
    if (state) {
        *state = 1;
        return;
    }
    // Ctrl+P types nothing into a text box, so it acts wherever the focus is.
    if (key == 'P') {
        if (m_keyStates[0] && m_views.size() > 1 && m_views[1] && m_views[1]->m_previewDlg.m_hWnd) {
            const HWND second = m_views[1]->m_previewDlg.m_hWnd;
            ::ShowWindow(second, ::IsWindowVisible(second) ? SW_HIDE : SW_SHOW);
        }
        return;
    }
    // Keys typed into a text box (the panel's scene name, a dialog's field) are
    // the box's: the hook sees them too, but they step no scene and open no prompt.
    if (IsTextBox(::GetFocus())) return;
    if (key == VK_PRIOR) StepScene(-1);
    else if (key == VK_NEXT) StepScene(+1);
    else if (key == 'B') PromptStreamingCommand(*this);
}

void CCorvixMavrenDlg::StepScene(int step)
{
    // While an item's page is open the keys belong to it, not to the scenes.
    if (m_views.empty() || !m_views[0] || m_views[0]->m_video.IsItemPageShown() || !::IsWindowEnabled(m_hWnd)) return;
    const int32_t index = FirstViewScene().index;
    const int32_t count = int32_t(m_scenes.m_scenes.size());
    // Without user scenes there is nothing to step to.
    if (index < 0 || count == 0) return;
    m_views[0]->m_props.SelectScene(SceneKey((count + step + index) % count, CString()));
}

ComPtr<CVideoItem> CCorvixMavrenDlg::IsItemShown(const void* key) const
{
    if (!key) return nullptr;
    const auto named = [key](CVideoItem& item) { return &item == key; };
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        if (view && view->m_created)
            if (CVideoItem* item = FindInScene(view->m_currentScene.Get(), named)) return ComPtr<CVideoItem>(item);
    return nullptr;
}

ComPtr<CVideoSource> CCorvixMavrenDlg::IsSourceInScenes(const void* key) const
{
    if (!key) return nullptr;
    const auto shows = [key](CVideoItem& item) { return item.GetSource() == key; };
    CVideoItem* found = nullptr;
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        found = FindInScene(&scene, shows);
        return !found;
    });
    if (!found) found = FindInScene(m_scenes.m_holdingScene.Get(), shows);
    return found ? ComPtr<CVideoSource>(found->GetSource()) : nullptr;
}

HRESULT CCorvixMavrenDlg::PostUIEvent(CCorvixMavrenDlgUIEvent* event)
{
    if (!event) return E_POINTER;
    event->m_owner = this;
    return PostEvent(event);
}

HRESULT ParseKeyValueText(CKeyValueNode& node, const wchar_t* text)
{
    int position = 0;
    return node.Parse(CString(text ? text : L""), position);
}

bool CCorvixMavrenDlg::HasEventSubscribers(const wchar_t* name) { return m_appEventHandlers.HasEventHandlers(name); }
