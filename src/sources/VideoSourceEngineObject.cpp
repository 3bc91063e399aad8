// CVideoSource::BuildEngineObject: the source's engine object, described as object
// XML for its type and created by the render engine.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

#include "core/KRXMLParser.h"
#include "core/PictureLoader.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "interfaces/AudioProxy.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/CorvixGameSourceXML.h"
#include "model/ScreenSourceXML.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Handles.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/KRMediaEnum.h"
#include "sources/SourceAudio.h"
#include "sources/SourceObjectXml.h"
#include "sources/VideoSource.h"

namespace {

bool IsAudioCaptureDevice(const CString& path)
{
    CKRMediaEnumASrc devices;
    return !devices.FindByMoniker(path).m_displayName.IsEmpty();
}

constexpr CLSID kFlashControlClass = corvix_uuid::Parse("D27CDB6E-AE6D-11CF-96B8-444553540000");
constexpr CLSID kWebBrowserControlClass = corvix_uuid::Parse("8856F961-340A-11D0-A96B-00C04FD705A2");

// The highest screen-capture mode, and the first of the engine's newer objects.
constexpr int kLastScreenMode = 8;

// The window a screen description names ("hwnd"); 0 for the screen.
int64_t DescribedWindow(CKRXMLParser2& description)
{
    return _wcstoi64(description.GetAttributeValue(L"hwnd", L"0"), nullptr, 10);
}

bool IsWindowOfClass(HWND window, const wchar_t* name)
{
    wchar_t className[33] = {};
    GetClassNameW(window, className, int(std::size(className)));
    return wcscmp(className, name) == 0;
}

// The windows a browser render-window search has seen, and whether it found one.
struct ChromeRenderSearch {
    std::set<HWND> visited;
    bool found = false;
};

bool FindChromeRenderWindow(HWND window, ChromeRenderSearch& search);

BOOL CALLBACK FindChromeRenderWindowChild(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<ChromeRenderSearch*>(context);
    if (search.visited.count(window)) return TRUE;
    if (!search.found) search.found = FindChromeRenderWindow(window, search);
    return search.found ? FALSE : TRUE;
}

bool FindChromeRenderWindow(HWND window, ChromeRenderSearch& search)
{
    if (IsWindowOfClass(window, L"Chrome_RenderWidgetHostHWND")) return true;
    search.visited.insert(window);
    EnumChildWindows(window, &FindChromeRenderWindowChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A process whose windows live in the store's immersive shell gets its own pipe.
bool IsImmersive(DWORD processId)
{
    using IsImmersiveProcessFn = BOOL(WINAPI*)(HANDLE);
    const auto isImmersive = reinterpret_cast<IsImmersiveProcessFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "IsImmersiveProcess")));
    if (!isImmersive) return false;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    if (!process) process.Reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process && isImmersive(process.Get());
}

// The host window of a page shown in the web-browser control; the control lives in it.
HRESULT CreateControlHost(std::unique_ptr<CWnd>& host)
{
    host.reset(new (std::nothrow) CWnd);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, host);
    const wchar_t* windowClass = CWnd::RegisterWindowClass(L"CorvixControlHost");
    const RECT none{};
    if (!windowClass || !host->CreateEx(0, windowClass, L"", WS_POPUP, none, nullptr, 0)) {
        host.reset();
        return E_FAIL;
    }
    return S_OK;
}

} // namespace

bool CVideoSource::UseWindowDcCapture() const
{
    CKRXMLParser2 description;
    if (FAILED(description.LoadXml(m_item))) return m_scrCapOptCapture1 != 0;
    if (!m_scrCapOptCapture1) return false;
    const HWND window = reinterpret_cast<HWND>(INT_PTR(DescribedWindow(description)));
    if (!window) return false;
    // A browser draws its pages in a render window of its own; a store app's
    // frame holds none of its content. Neither shows through the window's DC.
    ChromeRenderSearch search;
    if (FindChromeRenderWindow(window, search)) return false;
    return !IsWindowOfClass(window, L"ApplicationFrameWindow");
}

SIZE CVideoSource::GetMixerSize() const
{
    return m_itemList.empty() ? SIZE{0, 0} : m_itemList.front()->GetMixerSize();
}

HRESULT CVideoSource::WriteCommonAttributes(CKRXMLParser2& xml)
{
    if (m_owner && m_owner->m_soundControl) {
        CKRXMLParser2 deviceXml;
        if (SUCCEEDED(deviceXml.LoadXml(SelectAudioOutput(*this, m_owner->m_audioOutputs)))) {
            const CString wasapi = deviceXml.GetAttributeValue(L"wasapi");
            if (!wasapi.IsEmpty()) RETURN_IF_FAILED(xml.SetAttribute(L"audio\\wasapi", wasapi));
        }
        ComPtr<IAudioProxyChannel> proxy;
        if (m_owner->m_audioRenderProxy && SUCCEEDED(m_owner->m_audioRenderProxy.As(proxy))) {
            BStr channel;
            if (SUCCEEDED(proxy->GetChannelText(channel.Put())))
                RETURN_IF_FAILED(xml.SetAttribute(L"audio\\prxch", channel.ToString()));
        }
        RETURN_IF_FAILED(XmlSetFloat(xml, L"audio\\level", float(GetEffectiveVolume(IsShownInPrimaryView())) / 100));
    } else {
        RETURN_IF_FAILED(xml.SetAttribute(L"audio\\wasapi", L"disable"));
        RETURN_IF_FAILED(xml.SetAttribute(L"audio\\level", L"1"));
    }
    RETURN_IF_FAILED(xml.SetAttribute(L"id", m_objectId));
    RETURN_IF_FAILED(xml.SetAttribute(L"params\\mipmaps", WantsMipmaps() ? L"1" : L"0"));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"tobii\\enable", m_tobii));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"tobii\\decay", m_tobiiDecay));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"tobii\\strength", m_tobiiStrength));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"tobii\\radius", m_tobiiRadius));
    RETURN_IF_FAILED(XmlSetUInt(xml, L"tobii\\color", m_tobiiColor));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"tobii\\fill", m_tobiiFill));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"zoom\\left", m_zoom[0]));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"zoom\\top", m_zoom[1]));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"zoom\\right", m_zoom[2]));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"zoom\\bottom", m_zoom[3]));
    RETURN_IF_FAILED(xml.CreatePath(L"event"));
    const HWND window = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    RETURN_IF_FAILED(xml.SetAttributeInt64(L"event\\hWnd", int64_t(reinterpret_cast<INT_PTR>(window))));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"event\\Msg", int(kSourceObjectMessage)));
    return xml.SetAttribute(L"event\\wParam", FormatString(L"%I64u", uint64_t(reinterpret_cast<UINT_PTR>(this))));
}

// Screen capture by mode; a mode the system or the engine cannot serve falls back
// to an older one. Mode 5 is captured as video: 'type' then says so.
HRESULT CVideoSource::WriteScreenAttributes(CKRXMLParser2& xml, const CString& path, uint32_t& type)
{
    const bool newerObjects = m_owner && (m_owner->m_flags & CCorvixMavrenDlg::kFlagRenderEngine3);
    const bool windows8 = m_owner ? m_owner->m_windows8 : true;
    const bool windows10 = m_owner ? m_owner->m_windows10 : true;
    int mode = m_screenMode;
    if ((mode == 4 || mode >= 6) && !(windows10 && newerObjects)) mode = 3;
    // A window that shows through its DC is captured by its window; browsers and
    // store apps are captured from the screen.
    const bool windowDc = UseWindowDcCapture();
    if (mode == 3) {
        CKRXMLParser2 description;
        RETURN_IF_FAILED(description.LoadXml(path));
        mode = windowDc && DescribedWindow(description) != 0 ? 1 : 2;
    }
    if (mode == 2 && !(windows8 && newerObjects)) mode = 1;
    m_screenMode = mode;
    m_nativeSize = SIZE{0, 0};
    if (mode == 5) {
        type = kSourceMediaFile;  // the video form
        return S_OK;
    }
    const wchar_t* objectType = mode == 2 ? L"screenw8" : mode == 4 ? L"screenw10" : L"screen";
    RETURN_IF_FAILED(xml.SetAttribute(L"type", objectType));
    if (mode >= 6) RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\scrcapmode", mode - 3));
    RETURN_IF_FAILED(xml.CreatePath(L"data"));
    RETURN_IF_FAILED(xml.SetAttribute(L"data\\filename", path));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\showmouse", m_scrCapShowMouse));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\showclicks", m_scrCapShowClicks));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\scrcaplayered", m_scrCapLayered));
    return xml.SetAttribute(L"params\\scrcapwindowdc", windowDc || mode == 4 ? L"1" : L"0");
}

HRESULT CVideoSource::WriteGameAttributes(CKRXMLParser2& xml, const CCorvixGameSourceXML_src& game)
{
    m_nativeSize = SIZE{0, 0};
    RETURN_IF_FAILED(xml.SetAttribute(L"type", L"game"));
    RETURN_IF_FAILED(xml.CreatePath(L"data"));
    CString prefix;
    if (m_owner) prefix = m_owner->m_settings.GetGsUniqueId();
    const bool immersive = IsImmersive(game.m_pid);
    RETURN_IF_FAILED(xml.SetAttribute(L"data\\filename", GameCapturePipeName(prefix, immersive, game.m_pid)));
    RETURN_IF_FAILED(
        xml.SetAttribute(L"data\\value", FormatString(L"%I64u%s", game.m_handle, immersive ? L",1" : L"")));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\showmouse", m_gameCapShowMouse));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\surfacesharing", m_gameCapSurfSharing));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\gsencode", m_gameCapEnc));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\gsalpha", m_gameCapAlpha));
    RETURN_IF_FAILED(xml.SetAttribute(L"params\\gsftimefactor", L"0"));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\gsftimemode", m_gameCapPlSmooth));
    RETURN_IF_FAILED(xml.SetAttributeInt64(L"params\\gsftimelimit", m_gameCapFrameTimeLimit));
    const SIZE ideal = m_gameCapSurfSharing ? GetMixerSize() : SIZE{0, 0};
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\idealwidth", ideal.cx));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\idealheight", ideal.cy));
    RETURN_IF_FAILED(XmlSetUInt(xml, L"params\\idealformat", m_gameCapFormat));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\gsrenderfix", m_renderFix));
    return xml.SetAttribute(L"params\\gswndfilter", m_windowFilter);
}

CVideoPlaceConfig* CVideoSource::FindSceneById(const CString& id) const
{
    if (!m_owner || m_sceneDisabled || !m_owner->m_scenes.IsSceneIdWithinLimit(id)) return nullptr;
    ComPtr<CVideoPlaceConfig> scene;
    if (FAILED(m_owner->m_scenes.GetSceneById(scene, id, false))) return nullptr;
    return scene.Get();  // the scene list holds it
}

// Scene by id (11) and nested scene (12): the engine draws the scene's own object.
HRESULT CVideoSource::WriteSceneAttributes(CKRXMLParser2& xml, uint32_t type)
{
    CVideoPlaceConfig* scene = nullptr;
    if (type == kSourceSceneById) {
        scene = FindSceneById(m_item);
        if (!scene) return S_FALSE;
        CVideoSourcePlace::m_name = FormatString(L"Scene: %s", scene->m_name);
    } else {
        scene = m_nestedScene.Get();
        RETURN_HR_IF_NULL(E_FAIL, scene);
    }
    if (m_sceneActivator.GetScene() != scene) m_sceneActivator.Set(scene, 0);
    RETURN_IF_FAILED(xml.SetAttribute(L"type", L"scene"));
    RETURN_IF_FAILED(xml.CreatePath(L"object"));
    RETURN_IF_FAILED(xml.SetAttribute(L"object\\id", scene->GetObjectRenderId()));
    SIZE size{};
    if (type == kSourceSceneById) {
        size = GetMixerSize();
    } else {
        scene->GetItemsBounds(m_regionOfInterest);
        RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\left", m_regionOfInterest[0]));
        RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\top", m_regionOfInterest[1]));
        RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\right", m_regionOfInterest[2]));
        RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\bottom", m_regionOfInterest[3]));
        GetSceneNativeSize(size);
    }
    RETURN_IF_FAILED(xml.SetAttributeInt(L"bitmapinfoheader\\biWidth", size.cx));
    return xml.SetAttributeInt(L"bitmapinfoheader\\biHeight", size.cy);
}

HRESULT CVideoSource::LoadResourcePicture(CPictureLoader& picture, DWORD flags) const
{
    RETURN_HR_IF(E_UNEXPECTED, !m_resourcePicture);
    return picture.LoadResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_resourcePicture), L"PNG", flags);
}

// A picture goes to the engine as a top-down 32-bit surface with the XML.
HRESULT CVideoSource::BuildPictureObject(CKRXMLParser2& xml, const CString& path)
{
    CPictureLoader picture;
    if (m_resourcePicture)
        LoadResourcePicture(picture, CPictureLoader::kFillAlpha);
    else
        picture.LoadFile(path.Left(path.Find(L'*') < 0 ? path.GetLength() : path.Find(L'*')),
                         CPictureLoader::kFillAlpha);
    RETURN_HR_IF(E_FAIL, picture.IsEmpty());
    m_nativeSize = SIZE{picture.Width(), picture.Height()};

    SIZE size = m_nativeSize;
    const size_t rowBytes = size_t(size.cx) * 4;
    std::vector<BYTE> surface(rowBytes * size.cy);
    for (LONG row = 0; row < size.cy; ++row)  // the loader's rows run bottom-up
        std::copy_n(picture.Pixels().data() + (size.cy - 1 - row) * rowBytes, rowBytes, surface.data() + row * rowBytes);
    HalveSurfaceWhileOver(surface, size);

    RETURN_IF_FAILED(xml.SetAttribute(L"type", L"bitmap"));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"bitmapinfoheader\\biWidth", size.cx));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"bitmapinfoheader\\biHeight", -size.cy));
    RETURN_IF_FAILED(xml.SetAttribute(L"bitmapinfoheader\\biBitCount", L"32"));
    RETURN_IF_FAILED(xml.SetAttribute(L"bitmapinfoheader\\biCompression", L"0"));
    RETURN_IF_FAILED(XmlSetUInt(xml, L"bitmapinfoheader\\biSizeImage", uint32_t(surface.size())));

    return CreateEngineObject(xml, surface.data(), false);
}

// Has the render engine create the described object (a picture's pixels go with
// it). A partial description is kept as the last object XML and completed by "init".
HRESULT CVideoSource::CreateEngineObject(CKRXMLParser2& xml, const void* pixels, bool partial)
{
    if (partial) RETURN_IF_FAILED(xml.SetAttribute(L"params\\partialinit", L"1"));
    CString text;
    RETURN_IF_FAILED(xml.GetXml(text));
    if (partial) m_lastObjectXml = text;
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_renderEngine);
    ComPtr<IRenderEngineObject> created;
    RETURN_IF_FAILED(m_renderEngine->CreateObject(BStr(text), pixels, created.Put()));
    m_engineObject = created;
    return partial ? m_engineObject->SetIntParameter(BStr(L"init"), 0) : S_OK;
}

HRESULT CVideoSource::BuildEngineObject(uint32_t type, const CString& path, const CCorvixGameSourceXML_src* game)
{
    return ComBoundary([&] { return BuildEngineObjectOfType(type, path, game); });
}

HRESULT CVideoSource::BuildEngineObjectOfType(uint32_t type, const CString& path,
                                             const CCorvixGameSourceXML_src* game)
{
    // A microphone or line input chosen as a device has no picture.
    if (type == kSourceDevice && IsAudioCaptureDevice(path)) m_audioOnly = true;
    if (type == kSourceWorkspace) {
        m_objectId.Format(L"workspace-%u", unsigned(ParseUInt64(path)));
        m_nativeSize = GetMixerSize();
        return S_OK;
    }
    if (type == kSourceScreen) {
        int mode = m_scrCapMethod < 1 || m_scrCapMethod > kLastScreenMode ? 1 : m_scrCapMethod;
        const uint32_t allowed = m_owner ? m_owner->m_settings.m_scrCap.m_allowedModes : 0x1FE;
        while (mode > 1 && !(allowed & (1u << mode))) --mode;
        m_screenMode = mode;
    }
    if (type == kSourceGame) RETURN_HR_IF_NULL(E_POINTER, game);

    CKRXMLParser2 xml;
    RETURN_IF_FAILED(xml.LoadXml(kSourceObjectTemplate));
    RETURN_IF_FAILED(WriteCommonAttributes(xml));

    const bool webPage = type == kSourceWebPage && m_browserType != 1;
    const bool control = type == kSourceFlash || (type == kSourceWebPage && m_browserType == 1);
    if (type == kSourcePicture) {
        RETURN_IF_FAILED(BuildPictureObject(xml, path));
    } else if (type == kSourceGame) {
        RETURN_IF_FAILED(WriteGameAttributes(xml, *game));
        RETURN_IF_FAILED(CreateEngineObject(xml, nullptr, false));
    } else {
        uint32_t objectType = type;
        if (type == kSourceScreen) RETURN_IF_FAILED(WriteScreenAttributes(xml, path, objectType));
        if (webPage || control) {
            RETURN_IF_FAILED(xml.CreatePath(L"data"));
            RETURN_HR_IF(E_FAIL, type == kSourceWebPage && !(m_owner && m_owner->m_enableHtml));
        }
        if (webPage) {
            RETURN_IF_FAILED(xml.SetAttribute(L"type", L"cef"));
            const HWND window = m_owner ? m_owner->GetSafeHwnd() : nullptr;
            RETURN_IF_FAILED(xml.SetAttributeInt64(L"data\\value", int64_t(reinterpret_cast<INT_PTR>(window))));
        } else if (control) {
            RETURN_IF_FAILED(xml.SetAttribute(L"type", L"activex"));
            if (type == kSourceWebPage) {
                RETURN_IF_FAILED(CreateControlHost(m_controlHost));
                RETURN_IF_FAILED(xml.SetAttributeInt64(
                    L"data\\value", int64_t(reinterpret_cast<INT_PTR>(m_controlHost->GetSafeHwnd()))));
            }
            CString classText;
            RETURN_IF_FAILED(
                GuidToString(type == kSourceFlash ? kFlashControlClass : kWebBrowserControlClass, classText));
            RETURN_IF_FAILED(xml.SetAttribute(L"data\\filename", classText));
        } else if (type == kSourceModel3d) {
            RETURN_IF_FAILED(xml.SetAttribute(L"type", L"3ds"));
            RETURN_IF_FAILED(xml.SetAttribute(L"data\\filename", path));
        } else if (type == kSourceSceneById || type == kSourceNestedScene) {
            const HRESULT written = WriteSceneAttributes(xml, type);
            if (written != S_OK) return written;
        } else if (objectType != kSourceScreen) {  // media files, devices and the rest
            RETURN_IF_FAILED(xml.SetAttribute(L"type", L"video"));
            const bool postProcess = m_fDeinterlace == 3;
            RETURN_IF_FAILED(xml.SetAttributeInt(L"params\\deinterlace", postProcess ? 0 : m_fDeinterlace));
            RETURN_IF_FAILED(xml.SetAttribute(L"params\\postproc", postProcess ? L"deinterlace" : L""));
        }
        // Screen objects come whole; the others are completed by "init".
        RETURN_IF_FAILED(CreateEngineObject(xml, nullptr, objectType != kSourceScreen));
    }
    RETURN_IF_FAILED(FinishEngineObject(type, path, game));
    return type == kSourceMediaFile || type == kSourceDevice ? BuildSourceGraph(type, path) : S_OK;
}

// What the new object needs besides its XML: the audio object, the page
// interface of a model, the captured process and window.
HRESULT CVideoSource::FinishEngineObject(uint32_t type, const CString& path, const CCorvixGameSourceXML_src* game)
{
    if (m_owner && m_owner->m_audioRenderProxy)
        RETURN_IF_FAILED(m_engineObject->BindObject(BStr(L"audio:custom"), 0, m_owner->m_audioRenderProxy.Get()));
    // Every screen mode, the video form (5) too: the game timer follows the window's process.
    if (type == kSourceScreen) {
        CScreenSourceXML screen;
        if (LoadRecordXml(screen, path, false, L"screen")) {
            m_window = reinterpret_cast<HWND>(INT_PTR(screen.m_hwnd));
            if (m_window) GetWindowThreadProcessId(m_window, &m_processId);
        }
    }
    if (type == kSourceGame) {
        m_processId = game->m_pid;
        m_window = reinterpret_cast<HWND>(UINT_PTR(game->m_hwnd));
    }
    if (type == kSourceModel3d) {
        // The page interface is optional: a model without one is still shown.
        m_engineObject->QueryInterface(__uuidof(ICefBrowser), m_modelBrowser.PutVoid());
    }
    if (type == kSourceWebPage) return SetupWebPageSource(path);
    if (type == kSourceFlash) {
        RETURN_IF_FAILED(SetupFlashControl(path));
        return S_OK;
    }
    return S_OK;
}
