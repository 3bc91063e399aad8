// The main window's messages and keys: the message map, the private messages
// posted by engines and sources (a pointer in wParam is only a key: the object is
// found again, and a message for one that is gone does nothing), the keyboard
// hook's keys and the presentation-modified step.
#include <algorithm>
#include <iterator>

#include "core/KeyValueNode.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"

namespace {

constexpr UINT kPreloadedGraphMessage = WM_USER + 9;   // 1033
constexpr UINT kFlashConfigMessage = WM_USER + 10;     // 1034
constexpr UINT kExternalSourceMessage = WM_USER + 11;  // 1035
constexpr UINT kSourceGraphMessage = WM_USER + 24;     // 1048
constexpr UINT kSourceObjectMessage = WM_USER + 25;    // 1049
constexpr int kBackground = 0, kText = 1, kPanel = 2;  // of m_skinColors
constexpr int kBackgroundBrush = 0, kPanelBrush = 1;   // of m_skinBrushes

using PrivateHandler = LRESULT (CCorvixMavrenDlg::*)(WPARAM, LPARAM);
struct PrivateMessage {
    UINT message;
    PrivateHandler handler;
};

bool ItemTreeHolds(const CVideoItem& item, const void* object)
{
    if (&item == object) return true;
    return std::any_of(item.m_children.begin(), item.m_children.end(),
                       [object](const ComPtr<CVideoItem>& child) { return child && ItemTreeHolds(*child, object); });
}

bool ItemTreeShows(const CVideoItem& item, const void* source)
{
    if (item.GetSource() == source) return true;
    return std::any_of(item.m_children.begin(), item.m_children.end(),
                       [source](const ComPtr<CVideoItem>& child) { return child && ItemTreeShows(*child, source); });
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
        {kPreloadedGraphMessage, &CCorvixMavrenDlg::OnLaterSourceMessage},
        {kFlashConfigMessage, &CCorvixMavrenDlg::OnFlashConfigRequest},
        {kExternalSourceMessage, &CCorvixMavrenDlg::OnLaterSourceMessage},
        {kMetersMessage, &CCorvixMavrenDlg::OnMetersEvent},
        {kSourceGraphMessage, &CCorvixMavrenDlg::OnLaterSourceMessage},
        {kSourceObjectMessage, &CCorvixMavrenDlg::OnSourceObjectEvent},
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
        OnMessage(WM_SIZE, &CCorvixMavrenDlg::OnSize),
        OnMessage(WM_SHOWWINDOW, &CCorvixMavrenDlg::OnShowWindow),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

void CCorvixMavrenDlg::OnOK()
{
    if (!m_automationOwner) CDialog::OnOK();
}

void CCorvixMavrenDlg::OnCancel()
{
    if (!m_automationOwner) CDialog::OnCancel();
}

LRESULT CCorvixMavrenDlg::OnTimerMessage(WPARAM id, LPARAM)
{
    OnTimer(id);
    return Default();
}

LRESULT CCorvixMavrenDlg::OnClose(WPARAM, LPARAM)
{
    if (m_automationOwner) {
        m_appEvents.DispatchEvent(CAppEvent{});  // OnClose
        ShowWindow(SW_HIDE);
        return 0;
    }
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

LRESULT CCorvixMavrenDlg::OnSize(WPARAM, LPARAM lParam)
{
    const LRESULT result = Default();
    CString client;
    client.Format(L"%d,%d", std::max(1, int(LOWORD(lParam))), std::max(1, int(HIWORD(lParam))));
    SetProperty(L"client", client, kFullAccess);
    return result;
}

LRESULT CCorvixMavrenDlg::OnShowWindow(WPARAM shown, LPARAM)
{
    const LRESULT result = Default();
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
    m_presentationModified = 1;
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
    if (state) *state = 1;
    else if (key == VK_PRIOR) StepScene(-1);
    else if (key == VK_NEXT) StepScene(+1);
    else if (key == 'P' && m_keyStates[0] && !m_startup.viewWindows.empty()) {
        const HWND second = m_startup.viewWindows.front().handle;
        ::ShowWindow(second, ::IsWindowVisible(second) ? SW_HIDE : SW_SHOW);
    }
}

void CCorvixMavrenDlg::StepScene(int step)
{
    if (m_views.empty() || !m_views[0] || !::IsWindowEnabled(m_hWnd)) return;
    const int32_t index = FirstViewScene().index;
    const int32_t count = int32_t(m_scenes.m_scenes.size());
    // Without user scenes there is nothing to step to.
    if (index < 0 || count == 0) return;
    m_views[0]->m_props.SelectScene(SceneKey((count + step + index) % count, CString()));
}

bool CCorvixMavrenDlg::IsItemOfCreatedView(const void* object) const
{
    for (const ComPtr<CCorvixMavrenView>& view : m_views) {
        if (!view || !view->m_created || !view->m_currentScene) continue;
        for (const ComPtr<CVideoItem>& item : view->m_currentScene->m_items)
            if (item && ItemTreeHolds(*item, object)) return true;
    }
    return false;
}

bool CCorvixMavrenDlg::IsSourceInScenes(const void* source) const
{
    const auto shows = [source](const CVideoPlaceConfig* scene) {
        return scene && std::any_of(scene->m_items.begin(), scene->m_items.end(), [source](const ComPtr<CVideoItem>& item) {
                   return item && ItemTreeShows(*item, source);
               });
    };
    for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes.m_scenes)
        if (shows(scene.Get())) return true;
    for (const auto& [key, scene] : m_scenes.m_keyedScenes)
        if (shows(scene.Get())) return true;
    return shows(m_scenes.m_holdingScene.Get());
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

LRESULT CCorvixMavrenDlg::OnSourceObjectEvent(WPARAM key, LPARAM code)
{
    if (!IsSourceInScenes(reinterpret_cast<const void*>(key))) return 0;
    CVideoSource& source = *reinterpret_cast<CVideoSource*>(key);
    if (code >= 0 && code <= 2) {
        source.m_objectState = uint8_t(code);
        source.m_stateTick = ::GetTickCount();
    } else if (code == 3) {
        source.BuildOrientationObject();
        SIZE size{};
        if (source.GetNativeSize(size, 0)) source.m_nativeSize = size;
    }
    return 0;
}

LRESULT CCorvixMavrenDlg::OnFlashConfigRequest(WPARAM key, LPARAM)
{
    if (!IsItemOfCreatedView(reinterpret_cast<const void*>(key))) return 0;
    CVideoItem& item = *reinterpret_cast<CVideoItem*>(key);
    CString connection, result;
    connection.Format(L"CorvixMavren_%d_%s", int(m_instance), NewGuidText(true));
    if (CVideoSource* source = item.GetSource())
        source->InvokeContentFunction(result, L"SetConnectionChannel", connection);
    wchar_t id[40] = {};
    ::StringFromGUID2(item.m_id, id, int(std::size(id)));
    m_appEvents.FireFlashConfig(id, connection);
    return 0;
}

LRESULT CCorvixMavrenDlg::OnMetersEvent(WPARAM, LPARAM result)
{
    // The meter levels come with the input mixing; a graph that ends the capture
    // is stopped and reported.
    if (SUCCEEDED(HRESULT(result))) return 0;
    if (m_audio.meters) SetGraphText(m_audio.meters.Get(), L"state\\state", L"stopped");
    m_appEvents.NotifySoundInputAbort(uint32_t(result), L"");
    return 0;
}

LRESULT CCorvixMavrenDlg::OnLaterSourceMessage(WPARAM, LPARAM)
{
    // Preloaded-source graphs, external sources and source graphs report here
    // once their handlers exist.
    return 0;
}
