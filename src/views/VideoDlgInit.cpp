// Start-up of a view's workspace window, its watermark and tutorial items, its
// hotkey events and the messages it answers itself.
#include <shellapi.h>

#include "core/PictureLoader.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "outputs/CorvixMavrenWatermark.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"
#include "views/VideoDlgHandles.h"

namespace {

constexpr float kWholeFrame[4] = {0, 0, 1, 1};
// The built-in pictures in item order, largest first.
constexpr UINT kBuiltInOrder[5] = {158, 162, 161, 160, 159};
constexpr LRESULT kWantAllKeys = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;  // 133

// The fingerprint the built-in picture must have; 0 for an unknown resource.
UINT32 BuiltInFingerprint(UINT resource)
{
    for (const CCorvixMavrenWatermark::Picture& picture : CCorvixMavrenWatermark::kPictures)
        if (picture.resourceId == resource) return picture.fingerprint;
    return 0;
}

// One solid black brush for every workspace window of the program.
HBRUSH BlackBrush()
{
    static const HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0));
    return brush;
}

} // namespace

BOOL CVideoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_initResult = InitView();
    if (SUCCEEDED(m_initResult)) return TRUE;
    // A modeless window that ends only hides: the creator sees m_initResult and
    // destroys it (the view then has no workspace).
    EndDialog(2);
    return FALSE;
}

HRESULT CVideoDlg::InitView()
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    LoadCursors();
    // The view's own scenes are no part of the presentation: nothing is added to them.
    if (!m_view.m_currentScene) {
        ComPtr<CVideoPlaceConfig> privateScene;
        RETURN_IF_FAILED(owner->m_scenes.CreateBlankScene(privateScene));
        SetCurrentScene(privateScene.Get());
    }
    if (!m_view.m_overlayScene) RETURN_IF_FAILED(owner->m_scenes.CreateBlankScene(m_view.m_overlayScene));
    m_control.SetParentWindow(m_hWnd);
    RETURN_HR_IF(E_FAIL, !m_control.Create(CControlDlg::kTemplateId));
    if (m_view.m_panelFlags & CCorvixMavrenView::kOptionItemProperties) RETURN_IF_FAILED(OpenItemPropertiesPage());
    RETURN_IF_FAILED(CreateBuiltInWatermarks());

    const BOOL acceptDrops = owner->m_options.viewportAllowFileDrop ? TRUE : FALSE;
    if (m_view.m_index != 0 && !m_view.m_enabled) {
        ::DragAcceptFiles(m_hWnd, acceptDrops);
        return S_OK;
    }
    RETURN_IF_FAILED(CreateMissingWorkspaceObjects());
    ::DragAcceptFiles(m_hWnd, acceptDrops);
    return S_OK;
}

HRESULT CVideoDlg::OpenItemPropertiesPage()
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    CString page, base, configuration;
    owner->OpenHtmlWindow(page, L"videoitemprop", L"corvixprops.html", base, configuration, nullptr,
                          owner->GetLocalPagesFolder());
    m_html.SetConfiguration(configuration);
    RETURN_HR_IF(E_FAIL, !m_html.Create(CControlHtmlDlg::kTemplateId, this));
    LoadHtmlScriptPage(m_html, page, base, 0);
    // The page works on the item it is shown for and holds it while it does.
    m_html.m_slots[0].SetWanted(true);
    return S_OK;
}

ComPtr<IRenderEngine> CVideoDlg::GetRenderEngine() const
{
    ComPtr<IRenderEngine> engine;
    if (m_view.m_owner) m_view.m_owner->m_videoThread.GetRenderEngine(engine.Put());
    return engine;
}

HRESULT CVideoDlg::CreateViewObject(ComPtr<IRenderEngineObject>& object, const CString& text,
                                    const CString& parameters)
{
    const ComPtr<IRenderEngine> engine = GetRenderEngine();
    RETURN_HR_IF_NULL(E_UNEXPECTED, engine);
    ComPtr<IRenderEngineObject> created;
    RETURN_IF_FAILED(engine->CreateObject(BStr(text), nullptr, created.Put()));
    object = created;
    return created->SetParameter(BStr(L"opt"), BStr(parameters));
}

void CVideoDlg::LoadCursors()
{
    m_cursors.arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    m_cursors.cross = ::LoadCursorW(nullptr, IDC_CROSS);
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    for (size_t n = 0; n < 8; ++n) {
        m_cursors.resize[n] = ::LoadCursorW(nullptr, workspace_handles::kHandles[n].resizeCursor);
        m_cursors.crop[n] = ::LoadCursorW(module, MAKEINTRESOURCEW(workspace_handles::kHandles[n].cropCursor));
    }
}

HRESULT CVideoDlg::CreateWatermarkItem(ComPtr<CVideoItem>& item)
{
    ComPtr<CVideoItem> created;
    RETURN_IF_FAILED(CreateVideoItem(created));
    created->BindOwnerFromSource(m_view.m_overlayScene.Get());
    created->m_lockMove = 1;
    created->SetEffectiveRectFromScene(kWholeFrame);
    created->m_pixAlign = 1;
    created->m_keepAr = 0;
    item = created;
    return S_OK;
}

HRESULT CVideoDlg::CreateBuiltInWatermarks()
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    for (size_t n = 0; n < 5; ++n) {
        const UINT resource = kBuiltInOrder[n];
        CPictureLoader picture(module, MAKEINTRESOURCEW(resource), L"PNG", CPictureLoader::kComputeHash);
        RETURN_HR_IF(E_FAIL, picture.Pixels().empty() || picture.Hash() != BuiltInFingerprint(resource));
        ComPtr<CVideoItem> item;
        RETURN_IF_FAILED(CreateWatermarkItem(item));
        // Loaded now: the output watermark draws the item's object text, which a
        // source never connected leaves empty. The item is in no scene's list, so
        // no view draws it.
        RETURN_IF_FAILED(item->SetSourceResource(resource, kSourceMediaFile));
        m_watermarks.builtIn[n] = item;
    }
    return S_OK;
}

HRESULT CVideoDlg::SetWatermarkPictures(const wchar_t* list)
{
    std::vector<CString> pieces;
    if (list && *list) SplitToVector(pieces, list, L',');
    m_watermarks.custom.clear();
    m_watermarks.custom.resize(pieces.size() / 2);
    for (size_t n = 0; n < m_watermarks.custom.size(); ++n) {
        const CString& path = pieces[2 * n];
        CPictureLoader picture(path, CPictureLoader::kComputeHash);
        const bool passes = !picture.Pixels().empty() && FormatString(L"%u", unsigned(picture.Hash())) == pieces[2 * n + 1];
        ComPtr<CVideoItem>& item = m_watermarks.custom[n];
        if (!passes || FAILED(CreateWatermarkItem(item)) || FAILED(item->SetSourceMoniker(path, kSourceMediaFile))) {
            m_watermarks.custom.clear();
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT CVideoDlg::ShowTutorial()
{
    if (m_view.m_tutorialItem) return S_FALSE;
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    ComPtr<CVideoItem> item;
    RETURN_IF_FAILED(CreateVideoItem(item));
    item->BindOwnerFromSource(m_view.m_overlayScene.Get());
    item->m_lockMove = 1;
    item->SetEffectiveRectFromScene(kWholeFrame);
    // Below every item of a scene when a press weighs it against them; the item
    // is in no scene's list, and the guide objects draw it last.
    item->m_zOrder = -1;
    if (CVideoSource* source = item->GetSource()) source->m_invisible = 1;
    CString folder = owner->m_panelSettings[L"respath"];
    if (folder.IsEmpty()) folder = CCorvixMavrenDlg::GetProgramFolder();
    CString page, base, configuration;
    owner->OpenHtmlWindow(page, L"tutorial", L"tutorial.swf", base, configuration, nullptr, folder);
    if (page.Left(1) != L"<")
        page = FormatString(L"%s%s%s", page, m_view.m_tutorialConfig.IsEmpty() ? L"" : L"*", m_view.m_tutorialConfig);
    const HRESULT set = item->SetSourceMoniker(page, kSourceMediaFile);
    if (SUCCEEDED(set)) m_view.m_tutorialItem = item;
    return set;
}

void CVideoDlg::NotifyHotkey(const wchar_t* command)
{
    if (!m_view.m_owner) return;
    const CString first = FormatString(L"view:%u,hotkey:%s", unsigned(m_view.m_index), command ? command : L"");
    m_view.m_owner->m_appEvents.FireAppOnEvent(L"OnHotkeyEvent", first, nullptr);
}

const MessageMap* CVideoDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_DROPFILES, &CVideoDlg::OnDropFiles),
        OnMessage(WM_GETDLGCODE, &CVideoDlg::OnGetDlgCode),
        OnMessage(WM_KEYDOWN, &CVideoDlg::OnKeyCommand),
        OnMessage(WM_KEYUP, &CVideoDlg::OnKeyUp),
        OnMessage(WM_CTLCOLORDLG, &CVideoDlg::OnCtlColorDlg),
        OnMessage(WM_MOUSEMOVE, &CVideoDlg::OnMouseMove),
        OnMessage(WM_LBUTTONDOWN, &CVideoDlg::OnLButtonDown),
        OnMessage(WM_LBUTTONUP, &CVideoDlg::OnLButtonUp),
        OnMessage(WM_LBUTTONDBLCLK, &CVideoDlg::OnLButtonDblClk),
        OnMessage(WM_RBUTTONUP, &CVideoDlg::OnRButtonUp),
        OnMessage(WM_MOUSEWHEEL, &CVideoDlg::OnMouseWheel),
        OnMessage(WM_SETCURSOR, &CVideoDlg::OnSetCursor),
        OnMessage(WM_SIZE, &CVideoDlg::OnSize),
        OnMessage(WM_MOVE, &CVideoDlg::OnMove),
        OnMessage(WM_KILLFOCUS, &CVideoDlg::OnKillFocus),
        // These reach only the content of the item under the cursor.
        OnMessage(WM_MBUTTONDOWN, &CVideoDlg::OnContentOnlyMessage),
        OnMessage(WM_MBUTTONUP, &CVideoDlg::OnContentOnlyMessage),
        OnMessage(WM_MBUTTONDBLCLK, &CVideoDlg::OnContentOnlyMessage),
        OnMessage(WM_RBUTTONDOWN, &CVideoDlg::OnContentOnlyMessage),
        OnMessage(WM_RBUTTONDBLCLK, &CVideoDlg::OnContentOnlyMessage),
        OnMessage(WM_MOUSEHWHEEL, &CVideoDlg::OnContentOnlyMessage),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT CVideoDlg::OnGetDlgCode(WPARAM, LPARAM) { return kWantAllKeys; }

LRESULT CVideoDlg::OnCtlColorDlg(WPARAM, LPARAM) { return LRESULT(BlackBrush()); }
