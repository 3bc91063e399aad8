// The setters that carry a source's settings into its engine object and the
// nodes of its graph: deinterlacing, game and screen capture, stream delay, the
// eye-tracker overlay, the smart camera and the live source's extension; the
// window of a web-browser-control page; and the names that screen and
// scene-by-id sources show.
#include <mshtml.h>
#include <cwchar>
#include <strmif.h>

#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/ConnectionSeams.h"
#include "sources/GraphAccess.h"
#include "sources/PnpDeviceIds.h"
#include "sources/VideoSource.h"

namespace {

HRESULT SetInt(IRenderEngineObject* object, const wchar_t* name, LONG value)
{
    return object->SetIntParameter(BStr(name), value);
}

HRESULT SetText(IRenderEngineObject* object, const wchar_t* name, const wchar_t* value)
{
    return object->SetParameter(BStr(name), BStr(value));
}

// Items with replacement pictures pass their placement on, and the setter runs on
// each replacement's source; the first negative answer ends the walk.
template <class Setter> HRESULT ForChildSources(CVideoSource& source, bool copyPlacement, Setter&& setter)
{
    for (CVideoItem* item : std::vector<CVideoItem*>(source.m_itemList)) {
        for (const ComPtr<CVideoItem>& child : std::vector<ComPtr<CVideoItem>>(item->m_children)) {
            if (copyPlacement) item->CopyPlacementTo(*child);
            CVideoSource* childSource = child->GetSource();
            if (!childSource) continue;
            const HRESULT result = setter(*childSource);
            if (FAILED(result)) return result;
        }
    }
    return S_OK;
}

bool IsBufferLimitedDevice(const CString& path)
{
    CString vendor, product;
    if (FAILED(ParseUsbIds(path, vendor, product))) return false;
    return (vendor == L"07ca" && product == L"1510") || (vendor == L"117f" && product == L"5216");
}

} // namespace

HRESULT CVideoSource::ApplyDeinterlace()
{
    RETURN_IF_FAILED(ForChildSources(*this, true, [](CVideoSource& child) { return child.ApplyDeinterlace(); }));
    if (!m_engineObject) return S_FALSE;
    const bool postProcess = m_fDeinterlace == 3;
    SetInt(m_engineObject.Get(), L"params\\deinterlace", postProcess ? 0 : m_fDeinterlace);
    SetText(m_engineObject.Get(), L"params\\postproc", postProcess ? L"deinterlace" : L"");
    return S_OK;
}

HRESULT CVideoSource::ApplyGameCaptureParams(bool recreate)
{
    RETURN_IF_FAILED(ForChildSources(*this, true, [recreate](CVideoSource& child) {
        return child.ApplyGameCaptureParams(recreate);
    }));
    if (!m_engineObject || m_type != kSourceGame) return S_FALSE;
    IRenderEngineObject* object = m_engineObject.Get();
    SetInt(object, L"params\\showmouse", m_gameCapShowMouse);
    SetInt(object, L"params\\gsalpha", m_gameCapAlpha);
    SetInt(object, L"params\\gsftimemode", m_gameCapPlSmooth ? 1 : 0);
    object->SetInt64Parameter(BStr(L"params\\gsftimelimit"), m_gameCapFrameTimeLimit);
    if (!recreate) return S_OK;
    ComPtr<IRenderParameterObject> parameters;
    if (FAILED(parameters.CreateInstance(CLSID_RenderParameterObject))) return S_OK;
    const SIZE ideal = GetMixerSize();
    parameters->SetIntParameter(BStr(L"params\\surfacesharing"), m_gameCapSurfSharing);
    parameters->SetIntParameter(BStr(L"params\\gsencode"), m_gameCapEnc);
    parameters->SetIntParameter(BStr(L"params\\idealwidth"), ideal.cx);
    parameters->SetIntParameter(BStr(L"params\\idealheight"), ideal.cy);
    object->SetParameterObject(BStr(L"params"), parameters.Get());
    return S_OK;
}

HRESULT CVideoSource::ApplyScreenCaptureParams(bool reconnect)
{
    RETURN_IF_FAILED(ForChildSources(*this, true, [](CVideoSource& child) { return child.ApplyScreenCaptureParams(false); }));
    if (m_type != kSourceScreen) return S_FALSE;
    if (reconnect) {
        Connect();
        if (m_owner) m_owner->RefreshScenesOfSource(*this);
        return S_OK;
    }
    static constexpr int kModesWithParameters[] = {1, 2, 4, 6, 7, 8};
    const bool known = std::find(std::begin(kModesWithParameters), std::end(kModesWithParameters), m_screenMode) !=
                       std::end(kModesWithParameters);
    if (!known || !m_engineObject) return S_FALSE;
    IRenderEngineObject* object = m_engineObject.Get();
    SetInt(object, L"params\\showmouse", m_scrCapShowMouse);
    SetInt(object, L"params\\showclicks", m_scrCapShowClicks);
    SetInt(object, L"params\\scrcaplayered", m_scrCapLayered);
    SetInt(object, L"params\\scrcapwindowdc", UseWindowDcCapture() || m_screenMode == 4 ? 1 : 0);
    return S_OK;
}

HRESULT CVideoSource::QueryScreenCaptureState(bool& refound, WindowSnapshot* windows)
{
    if (m_type != kSourceScreen) return E_UNEXPECTED;
    bool changed = false;
    const bool nameFollows = NameFollowsScreenDescription();
    const HRESULT checked = CCorvixMavrenDlg::CheckScreenTarget(*this, m_screenTarget, windows, changed);
    // Compared first: the name stays the same on nearly every check.
    if (nameFollows && SUCCEEDED(m_screenTarget.described) && CVideoSourcePlace::m_name != m_screenTarget.name)
        CVideoSourcePlace::m_name = m_screenTarget.name;
    refound = changed || m_windowRefound;
    return checked;
}

namespace {

// The description's text, or that text made unique as an add makes it ("%s (%d)").
bool IsDescriptionsName(const CString& name, const CString& described)
{
    if (name == described) return true;
    const int length = described.GetLength();
    if (name.GetLength() < length + 4 || name.Left(length) != described || name.Mid(length, 2) != L" (" ||
        name.Right(1) != L")")
        return false;
    const CString number = name.Mid(length + 2, name.GetLength() - length - 3);
    return std::wcsspn(number, L"0123456789") == size_t(number.GetLength());
}

} // namespace

bool CVideoSource::NameFollowsScreenDescription() const
{
    const CString& name = CVideoSourcePlace::m_name;
    if (name.IsEmpty()) return true;
    if (m_screenTarget.read)
        return SUCCEEDED(m_screenTarget.described) ? IsDescriptionsName(name, m_screenTarget.name) : true;
    // Not looked at yet (a show just read): the name the stored description gives.
    CString described;
    return FAILED(CCorvixMavrenDlg::DescribeScreenSource(m_item, described)) || IsDescriptionsName(name, described);
}

HRESULT CVideoSource::RefreshScreenCaptureTarget()
{
    bool refound = false;
    const HRESULT checked = QueryScreenCaptureState(refound);
    if (refound) m_windowRefound = true;
    return checked;
}

HRESULT CVideoSource::ApplyStreamDelay()
{
    IGraphBuilderEngine* graph = GetRunningGraph();
    if (!graph) return S_FALSE;
    ComPtr<IUnknown> effect;
    GetGraphEffect(graph, L"KRStreamDelay", effect);
    const bool limited = IsBufferLimitedDevice(m_item);
    // Only a capture device's graph is built with the effect, and a rebuild asks
    // for it once: a graph rebuilt without it (a device whose decoder takes its
    // place) would otherwise ask again from inside the rebuild, without end.
    if (!limited && bool(effect) != (m_streamDelay != 0) && m_type == kSourceDevice && !m_delayRebuilding) {
        effect.Reset();
        const ComPtr<CVideoSource> held(this);  // the rebuild may let the last item go
        m_delayRebuilding = true;
        const struct EndRebuild {
            bool& flag;
            ~EndRebuild() { flag = false; }
        } end{m_delayRebuilding};
        return SetProperty(L"refresh", L"", CCorvixMavrenDlg::kFullAccess);
    }
    if (!effect) return S_FALSE;
    ComPtr<IGraphNodeParameters> parameters;
    if (FAILED(effect.As(parameters))) return E_NOINTERFACE;
    parameters->SetIntParameter(BStr(L"enable"), m_streamDelay > 0 ? 1 : 0);
    parameters->SetInt64Parameter(BStr(L"delay"), m_streamDelay);
    parameters->SetInt64Parameter(BStr(L"buflimit"), limited ? 1000000 : 10000000);
    return S_OK;
}

HRESULT CVideoSource::ApplyTobiiEnable()
{
    if (!m_engineObject) return S_FALSE;
    SetInt(m_engineObject.Get(), L"tobii\\enable", m_tobii);
    return S_OK;
}

HRESULT CVideoSource::ApplyTobiiParams()
{
    if (!m_engineObject) return S_FALSE;
    IRenderEngineObject* object = m_engineObject.Get();
    const auto setFloat = [object](const wchar_t* name, float value) {
        SetText(object, name, FormatString(L"%.9e", double(value)));
    };
    setFloat(L"tobii\\decay", m_tobiiDecay);
    setFloat(L"tobii\\strength", m_tobiiStrength);
    setFloat(L"tobii\\radius", m_tobiiRadius);
    object->SetUIntParameter(BStr(L"tobii\\color"), m_tobiiColor);
    setFloat(L"tobii\\trail", m_tobiiTrail);
    setFloat(L"tobii\\filtering", m_tobiiFiltering);
    SetText(object, L"tobii\\fill", FormatString(L"%ld", long(m_tobiiFill)));
    return S_OK;
}

HRESULT CVideoSource::ApplyTriDefSmartCam()
{
    ComPtr<IUnknown> effect;
    ComPtr<IKsPropertySet> properties;
    // The effect of the graph whose picture is shown, as the device graph set it up.
    IGraphBuilderEngine* graph = GetPictureGraph();
    if (graph && SUCCEEDED(GetGraphEffect(graph, L"TriDefSmartCam", effect)) && effect)
        effect.As(properties);
    return ApplySmartCamSettings(properties.Get());
}

HRESULT CVideoSource::ApplyLiveSourceExt()
{
    ComPtr<IUnknown> filter;
    if (IGraphBuilderEngine* graph = GetRunningGraph()) GetGraphNode(graph, L"Live:VideoSource", filter);
    return CVideoSourcePlace::ApplyLiveSourceExt(filter.Get());
}

void CVideoSource::RefreshItemLooks()
{
    ApplyGameCaptureParams(false);
    ApplyVolume();
    const std::vector<CVideoItem*> items = m_itemList;  // a copy: the calls may change the list
    for (CVideoItem* item : items) {
        item->SendBackgroundColorToFlash();
        item->UpdateColorMatrices();
        item->UpdateTransform();
    }
}

HRESULT CVideoSource::NotifyItemsReady()
{
    if (m_itemsReady) return S_FALSE;
    m_itemsReady = true;
    for (CVideoItem* item : std::vector<CVideoItem*>(m_itemList)) item->UpdateRenderObject();
    if (m_owner) m_owner->RefreshScenesOfSource(*this);
    return S_OK;
}

HRESULT CVideoSource::UpdateSceneSourceName()
{
    if (m_type != kSourceSceneById || !m_owner) return S_FALSE;
    m_owner->m_scenes.GetSceneSourceName(CVideoSourcePlace::m_name, m_item);
    return S_OK;
}

HRESULT CVideoSource::UpdateBrowserWindowHandle()
{
    // A replacement page's own answer does not hold up the item's page.
    ForChildSources(*this, false, [](CVideoSource& child) {
        child.UpdateBrowserWindowHandle();
        return S_OK;
    });
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_webBrowser);
    // Input must never reach the window of a page that is gone.
    m_browserWindow = nullptr;
    ComPtr<IDispatch> document;
    ComPtr<IHTMLDocument2> html;
    ComPtr<IOleWindow> window;
    if (FAILED(m_webBrowser->get_Document(document.Put())) || !document ||
        FAILED(document->QueryInterface(IID_IHTMLDocument2, html.PutVoid())) ||
        FAILED(html->QueryInterface(IID_IOleWindow, window.PutVoid())))
        return E_FAIL;
    HWND handle = nullptr;
    const HRESULT result = window->GetWindow(&handle);
    if (SUCCEEDED(result)) m_browserWindow = handle;
    return result;
}
