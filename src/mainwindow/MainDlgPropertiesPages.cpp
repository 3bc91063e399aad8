// The page group of the control surface: the pages, addresses and window
// parameters kept by key, the property maps web-page sources read back, the HTML
// overlay, the tutorial configuration, the parameters of web-page sources, and
// the options of the main view's windows (mix preview, noise, host windows).
#include <algorithm>
#include <cwchar>
#include <iterator>
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;

// ---- Texts kept by key ----

// A keyed text map: a get answers the text (empty when absent), a set of an
// empty value removes the key. Keys are the lower-case argument.
void AccessTextMap(CriticalSection& lock, std::map<CString, CString>& map, const PropertyRequest& request,
                   CString& value, bool get)
{
    const CString key(wcschr(request.name, L':') + 1);
    ScopedLock hold(lock);
    if (get) {
        const auto found = map.find(key);
        value = found != map.end() ? found->second : CString();
    } else if (value.IsEmpty()) {
        map.erase(key);
    } else {
        map[key] = value;
    }
}

template <auto Lock, auto Map, bool Get> HRESULT TextMapAccess(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    AccessTextMap(dlg.m_pages.*Lock, dlg.m_pages.*Map, request, value, Get);
    return S_OK;
}
template <auto Lock, auto Map> constexpr Row TextMap(const wchar_t* prefix)
{
    return {prefix, &TextMapAccess<Lock, Map, true>, &TextMapAccess<Lock, Map, false>};
}

// The address of a source up to its first '*' (from position 1 on), in lower case.
CString AddressBeforeStar(const CString& address)
{
    const int star = address.Find(L'*');
    CString head = star >= 1 ? address.Left(star) : address;
    head.MakeLower();
    return head;
}

// Resolves the page of 'key' with 'pageFile' and loads it into an HTML panel of a view.
void ReloadPanelPage(Dlg& dlg, CControlHtmlDlg& panel, const wchar_t* key, const wchar_t* pageFile)
{
    CString page, base, configuration;
    dlg.OpenHtmlWindow(page, key, pageFile, base, configuration, nullptr, dlg.GetLocalPagesFolder());
    panel.SetConfiguration(configuration);
    LoadHtmlScriptPage(panel, page, base, 0);
}

// A new page under a key: web-page items showing "html:<key>" start over, and
// the views' HTML panels that show the key load it again.
HRESULT SetHtml(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    TextMapAccess<&MainDlgPages::lock, &MainDlgPages::html, false>(dlg, value, request);
    const CString name(request.name);
    const CString key(wcschr(request.name, L':') + 1);

    std::vector<ComPtr<CVideoItem>> shown;
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            const CVideoSource* source = item->GetSource();
            if (item->m_holdsSourceUse && source && source->m_type == kSourceWebPage &&
                AddressBeforeStar(source->m_item) == name)
                shown.push_back(item);
        }
        return true;
    });
    for (const ComPtr<CVideoItem>& item : shown) item->PropertySet(L"refresh", L"", Dlg::kFullAccess);

    const std::vector<ComPtr<CCorvixMavrenView>> views(dlg.m_views);
    for (size_t index = 0; index < views.size(); ++index) {
        CCorvixMavrenView* view = views[index].Get();
        if (!view || !view->m_created) continue;
        if (key == L"videoitemprop" && (view->m_panelFlags & CCorvixMavrenView::kOptionItemProperties))
            ReloadPanelPage(dlg, view->m_video.m_html, key, L"corvixprops.html");
        CString panelKey, pageFile;
        panelKey.Format(L"bottompanel%u", unsigned(index));
        pageFile.Format(L"corvixpanel%u.html", unsigned(index));
        if (key == panelKey && (view->m_panelFlags & CCorvixMavrenView::kOptionBottomPanel))
            ReloadPanelPage(dlg, view->m_html, key, pageFile);
    }
    return S_OK;
}

// Set only: the write exists to reach the pages as a change report.
HRESULT SetHtmlCall(Dlg&, CString&, const PropertyRequest&) { return S_OK; }

// ---- The overlay and the tutorial ----

HRESULT GetHtmlOverlay(Dlg& dlg, CString& value, const PropertyRequest&)
{
    value = dlg.m_pages.htmlOverlay;
    return S_OK;
}

// View 0 shows the page over the whole frame; an empty text removes it.
HRESULT SetHtmlOverlay(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_pages.htmlOverlay = value;
    CCorvixMavrenView* view = dlg.m_views.empty() ? nullptr : dlg.m_views[0].Get();
    if (!view) return S_OK;
    view->m_overlayItem.Reset();
    if (!value.IsEmpty()) {
        if (!view->m_overlayScene) dlg.m_scenes.CreateBlankScene(view->m_overlayScene);
        ComPtr<CVideoItem> item;
        if (view->m_overlayScene && SUCCEEDED(CreateVideoItem(item))) {
            item->BindOwnerFromSource(view->m_overlayScene.Get());
            static const float kWholeFrame[4] = {0, 0, 1, 1};
            std::copy(std::begin(kWholeFrame), std::end(kWholeFrame), item->m_position);
            // An overlay for the operator: its page stays out of the stream, the
            // recording and the virtual camera.
            if (CVideoSource* source = item->GetSource()) source->m_invisible = 1;
            if (SUCCEEDED(item->SetSourceMoniker(value, 1))) view->m_overlayItem = item;
        }
    }
    view->m_video.UpdateScaledWorkspace();
    return S_OK;
}

HRESULT GetTutorialConfig(Dlg& dlg, CString& value, const PropertyRequest&)
{
    value = dlg.m_views.empty() || !dlg.m_views[0] ? CString() : dlg.m_views[0]->m_tutorialConfig;
    return S_OK;
}

// Every view keeps the text; a tutorial page gets it now and carries it after
// a '*' of its address for its next load.
HRESULT SetTutorialConfig(Dlg& dlg, CString& value, const PropertyRequest&)
{
    for (const ComPtr<CCorvixMavrenView>& view : std::vector<ComPtr<CCorvixMavrenView>>(dlg.m_views)) {
        if (!view || !view->m_created) continue;
        view->m_tutorialConfig = value;
        CVideoSource* source = view->m_tutorialItem ? view->m_tutorialItem->GetSource() : nullptr;
        if (!source) continue;
        CString configuration(value);
        source->CallContentGetSet(configuration, false, nullptr);
        if (source->m_item.Left(1) == L"<") continue;
        const int star = source->m_item.Find(L'*');
        CString address = star >= 1 ? source->m_item.Left(star) : source->m_item;
        if (!value.IsEmpty()) address += L"*" + value;
        source->m_item = address;
    }
    return S_OK;
}

// ---- The main view's windows ----

// "%f" texts, read with atof.
struct FixedFloatText {
    static constexpr ValueKind kKind = value_kind::Decimal();
    static void Format(CString& out, float value) { out.Format(L"%f", double(value)); }
    static float Parse(const wchar_t* text) { return float(_wtof(text)); }
};
// A 64-bit number kept as its low 32 bits.
struct LowWordText {
    static constexpr ValueKind kKind = value_kind::Number();
    static void Format(CString& out, uint32_t value) { property_text::FormatUInt(out, value); }
    static uint32_t Parse(const wchar_t* text) { return uint32_t(property_text::ParseInt64(text)); }
};

HRESULT SetMixPreviewView(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const long view = wcstol(value, nullptr, 10);
    dlg.m_pages.mixPreviewView = view < 0 || size_t(view) >= dlg.m_views.size() ? 0 : int32_t(view);
    return S_OK;
}

// After every mix preview set: view 0 rebuilds its workspace objects.
HRESULT RebuildMainWorkspace(Dlg& dlg)
{
    if (!dlg.m_views.empty() && dlg.m_views[0]) dlg.m_views[0]->RebuildWorkspaceObjects();
    return S_OK;
}

HRESULT GetRandomNoise(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatFlag(value, !dlg.m_views.empty() && dlg.m_views[0] && dlg.m_views[0]->m_video.IsNoiseRunning());
    return S_OK;
}

HRESULT SetRandomNoise(Dlg& dlg, CString& value, const PropertyRequest&)
{
    if (dlg.m_views.empty() || !dlg.m_views[0]) return S_OK;
    CVideoDlg& video = dlg.m_views[0]->m_video;
    // Noise already on changes nothing; a backbuffer that cannot be made is
    // the caller's failure.
    const HRESULT hr = property_text::ParseInt(value) ? video.StartNoise() : video.StopNoise();
    return FAILED(hr) ? hr : S_OK;
}

// The outside window that hosts a view: the main window's embedding host for
// view 0, the view's own host for the others.
HWND& HostWindowOf(Dlg& dlg, int index)
{
    return index == 0 ? dlg.m_embeddedHost : dlg.m_views[size_t(index)]->m_host;
}

HRESULT GetHostWindow(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    RETURN_HR_IF(E_FAIL, !dlg.m_views[size_t(request.index)]);
    property_text::FormatInt64(value, int64_t(reinterpret_cast<INT_PTR>(HostWindowOf(dlg, request.index))));
    return S_OK;
}

// Only 0 (no host) or a window that exists is taken.
HRESULT SetHostWindow(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    RETURN_HR_IF(E_FAIL, !dlg.m_views[size_t(request.index)]);
    const HWND window = reinterpret_cast<HWND>(INT_PTR(property_text::ParseInt64(value)));
    RETURN_HR_IF(E_INVALIDARG, window && !IsWindow(window));
    HostWindowOf(dlg, request.index) = window;
    return S_OK;
}

template <class Kind, auto Member> using PagesField = PropertyRecordField<Dlg, &Dlg::m_pages, Kind, Member>;

const Row kPageRows[] = {
    TextMap<&MainDlgPages::itemPropertiesLock, &MainDlgPages::itemProperties>(L"videoitemprop:"),
    TextMap<&MainDlgPages::protectedLock, &MainDlgPages::protectedProperties>(L"protectedprop:"),
    {L"htmloverlay", &GetHtmlOverlay, &SetHtmlOverlay},
    {L"tutorialconfig", &GetTutorialConfig, &SetTutorialConfig},
    {L"html:", &TextMapAccess<&MainDlgPages::lock, &MainDlgPages::html, true>, &SetHtml},
    TextMap<&MainDlgPages::lock, &MainDlgPages::urls>(L"htmlurl:"),
    TextMap<&MainDlgPages::lock, &MainDlgPages::params>(L"htmlparams:"),
    {L"htmlcall:", nullptr, &SetHtmlCall},
    Row{L"mixpreview:enable", &PagesField<IntText, &MainDlgPages::mixPreviewView>::Get, &SetMixPreviewView,
        &RebuildMainWorkspace}
        .Takes(value_kind::Number()),
    PagesField<FixedFloatText, &MainDlgPages::mixPreviewScale>::Row(L"mixpreview:scale", &RebuildMainWorkspace),
    PagesField<FixedFloatText, &MainDlgPages::mixPreviewAlpha>::Row(L"mixpreview:alpha", &RebuildMainWorkspace),
    PagesField<LowWordText, &MainDlgPages::mixPreviewBorder>::Row(L"mixpreview:border", &RebuildMainWorkspace),
    Row{L"randomnoise", &GetRandomNoise, &SetRandomNoise}.Takes(value_kind::Flag()),
    Row{L"hosthwnd", &GetHostWindow, &SetHostWindow}.Takes(value_kind::Number()),
    PagesField<FixedFloatText, &MainDlgPages::sourceMouseEventRate>::Row(L"srcmouseeventrate"),
    PagesField<FlagText, &MainDlgPages::rememberCameras>::Row(L"remembercams"),
    PropertyRecordField<Dlg, &Dlg::m_settings, FlagText, &CSettings::m_copyPasteText>::Row(L"copypastetext"),
    PagesField<FlagText, &MainDlgPages::snapEnable>::Row(L"snapenable"),
    PagesField<PlainText, &MainDlgPages::sourceHtmlParams>::Row(L"videoitemhtmlparams"),
};

} // namespace

std::span<const MainDlgPropertyRow> PagePropertyRows() { return kPageRows; }

HRESULT CCorvixMavrenDlg::ReadHtmlPage(const wchar_t* name, CString& page)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    // The name as a property read takes it: modifiers off, in lower case, held
    // to the user's black list of reads (set before any page loads).
    const PropertyName parsed(name);
    int index = 0;
    const MainDlgPropertyRow* row = MainDlgPropertyIndex().Find(parsed.Working(), index);
    RETURN_HR_IF(E_NOTIMPL, !row || !StringStartsWith(parsed.working, L"html:"));
    if (BlackListRefusesProperty(m_plugins.blacklistGet, parsed, row, index)) return E_ACCESSDENIED;
    AccessTextMap(m_pages.lock, m_pages.html, PropertyRequest{parsed.working, kFullAccess}, page, true);
    return S_OK;
}
