// The view group: the output resolution, the number of views and, per view, its
// sizes, preview texts, flags, layout, render mode and selection.
#include <cwchar>
#include <new>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/HResult.h"
#include "platform/Wnd.h"
#include "scenes/VideoItem.h"

namespace {

using Row = MainDlgPropertyRow;
using ViewUpdate = void (*)(CCorvixMavrenDlg&, CCorvixMavrenView&);

constexpr int kMostViews = 256;

// How a name addresses its view: indexed names ("viewport:1", or view 0 bare)
// arrive with their index checked; the "view...:" names carry the number after
// their ':', read with wcstol.
enum class Addressing { kIndexed, kNumbered };

// The view a name addresses: a number outside the list answers E_INVALIDARG
// before any slot is read, an empty slot E_FAIL.
template <Addressing By>
HRESULT AddressedView(CCorvixMavrenDlg& dlg, const PropertyRequest& request, CCorvixMavrenView*& view)
{
    long index = request.index;
    if constexpr (By == Addressing::kNumbered) index = wcstol(wcschr(request.name, L':') + 1, nullptr, 10);
    RETURN_HR_IF(E_INVALIDARG, index < 0 || size_t(index) >= dlg.m_views.size());
    view = dlg.m_views[size_t(index)].Get();
    return view ? S_OK : E_FAIL;
}

template <class Member> struct MemberOf;
template <class Owner, class Type> struct MemberOf<Type Owner::*> {
    using Class = Owner;
};
// The part of a view that holds a member: the view, or its workspace view.
template <class Part> Part& PartOf(CCorvixMavrenView& view);
template <> CCorvixMavrenView& PartOf(CCorvixMavrenView& view) { return view; }
template <> CVideoDlg& PartOf(CCorvixMavrenView& view) { return view.m_video; }

// A plain member of a view or its workspace view; 'After' runs after a set.
template <class Kind, auto Member, ViewUpdate After = nullptr, Addressing By = Addressing::kIndexed>
struct ViewField {
    using Part = typename MemberOf<decltype(Member)>::Class;
    using Field = PropertyField<Part, Kind, Member>;
    static HRESULT Get(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
    {
        CCorvixMavrenView* view = nullptr;
        RETURN_IF_FAILED(AddressedView<By>(dlg, request, view));
        return Field::Get(PartOf<Part>(*view), value, request);
    }
    static HRESULT Set(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
    {
        CCorvixMavrenView* view = nullptr;
        RETURN_IF_FAILED(AddressedView<By>(dlg, request, view));
        RETURN_IF_FAILED(Field::Set(PartOf<Part>(*view), value, request));
        if constexpr (After != nullptr) After(dlg, *view);
        return S_OK;
    }
    static constexpr Row Make(const wchar_t* name) { return Row{name, &Get, &Set}.Takes(Kind::kKind); }
};

// ---- What a view does after a change ----

void UpdateScaled(CCorvixMavrenDlg& dlg, CCorvixMavrenView& view)
{
    if (dlg.m_hWnd) view.m_video.UpdateScaledWorkspace();
}
void UpdateCopy(CCorvixMavrenDlg&, CCorvixMavrenView& view) { view.m_video.UpdateWorkspaceCopy(); }
// A view without its windows makes its objects as they are made.
void ApplyEnabled(CCorvixMavrenDlg&, CCorvixMavrenView& view)
{
    if (!view.m_created) return;
    view.m_video.ApplyViewEnabled();
    view.m_video.UpdateScaledWorkspace();
}
void SyncObjects(CCorvixMavrenDlg&, CCorvixMavrenView& view) { view.m_video.SyncWorkspaceObjects(); }
void SyncObjectsAndScale(CCorvixMavrenDlg&, CCorvixMavrenView& view)
{
    view.m_video.SyncWorkspaceObjects();
    view.m_video.UpdateScaledWorkspace();
}
void LayOutPanel(CCorvixMavrenDlg&, CCorvixMavrenView& view) { view.m_props.Layout(); }

} // namespace

void ForEachLiveView(CCorvixMavrenDlg& dlg, void (*update)(CCorvixMavrenView&))
{
    for (const ComPtr<CCorvixMavrenView>& view : std::vector<ComPtr<CCorvixMavrenView>>(dlg.m_views))
        if (view && view->m_created) update(*view);
}

HRESULT SplitPair(const CString& value, CString& first, CString& second)
{
    const int comma = value.Find(L',');
    RETURN_HR_IF(E_INVALIDARG, comma < 0);
    first = value.Left(comma);
    second = value.Mid(comma + 1);
    return S_OK;
}

namespace {

// ---- Sizes ----

HRESULT GetResolution(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatSize(value, dlg.m_settings.RenderSize());
    return S_OK;
}

// Sizes below the start-up minimum are raised to it, as a loaded size is: the
// items' placement divides by the output size.
HRESULT SetResolution(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    CString width, height;
    RETURN_IF_FAILED(SplitPair(value, width, height));
    return dlg.ApplyResolution(_wtoi(width), _wtoi(height));
}

HRESULT GetViewport(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kIndexed>(dlg, request, view));
    property_text::FormatSize(value, view->m_viewportSize);
    return S_OK;
}

void ClearViewSizes(CCorvixMavrenView& view)
{
    view.m_viewportSize = SIZE{};
    view.m_layout.clientSize = SIZE{};
    view.m_layout.fit = false;
}

// A viewport of its own: the layout sizes the view from it again.
HRESULT SetViewport(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kIndexed>(dlg, request, view));
    CString width, height;
    RETURN_IF_FAILED(SplitPair(value, width, height));
    view->m_viewportSize = SIZE{_wtoi(width), _wtoi(height)};
    view->m_layout.fit = false;
    if (!view->m_viewportSize.cx || !view->m_viewportSize.cy) ClearViewSizes(*view);
    dlg.UpdateViewWindowRect(*view);
    view->m_video.UpdateScaledWorkspace();
    return S_OK;
}

HRESULT GetClient(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kIndexed>(dlg, request, view));
    property_text::FormatSize(value, view->m_layout.clientSize);
    return S_OK;
}

// A client size of its own: the view's video fits into it.
HRESULT SetClient(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kIndexed>(dlg, request, view));
    CString width, height;
    RETURN_IF_FAILED(SplitPair(value, width, height));
    // Parsed unsigned, read back signed, as the viewport is.
    const SIZE client{LONG(property_text::ParseUInt(width)), LONG(property_text::ParseUInt(height))};
    if (client.cx && client.cy) {
        view->m_layout.clientSize = client;
        view->m_layout.fit = true;
    } else {
        ClearViewSizes(*view);
    }
    dlg.UpdateViewWindowRect(*view);
    return S_OK;
}

// ---- The views ----

HRESULT GetViewsCount(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatInt(value, int32_t(dlg.m_views.size()));
    return S_OK;
}

// A new view bound to the window under 'index', with its windows when the
// window has one.
HRESULT CreateView(CCorvixMavrenDlg& dlg, int index, ComPtr<CCorvixMavrenView>& view)
{
    RETURN_IF_FAILED(CCorvixMavrenView::CreateInstance(view));
    view->BindToMainWindow(&dlg, index);
    if (!dlg.m_hWnd) return S_OK;
    const HRESULT created = dlg.CreateViewWindows(*view);
    if (FAILED(created)) view.Reset();
    return created;
}

// The list holds exactly the views counted: fewer release the last ones, more
// are made up to the first that cannot be. The composition thread walks the
// list under the scene lock, so the list changes only under it; windows are
// made and destroyed outside it.
HRESULT SetViewsCount(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    const int count = property_text::ParseInt(value);
    RETURN_HR_IF(E_INVALIDARG, count < 1 || count > kMostViews);
    CriticalSection& sceneLock = dlg.m_videoThread.m_sceneLock;
    const size_t before = dlg.m_views.size();
    if (size_t(count) < before) {
        std::vector<ComPtr<CCorvixMavrenView>> removed;
        {
            ScopedLock lock(sceneLock);
            removed.assign(dlg.m_views.begin() + count, dlg.m_views.end());
            dlg.m_views.resize(size_t(count));
        }
        // A removed view's windows may be in a step of their own below (its page's
        // file dialog, its panel's menu) that goes on using them once it returns.
        for (ComPtr<CCorvixMavrenView>& view : removed)
            ReleaseWhenUnwound(static_cast<ISourcesListSubscription*>(view.Detach()));
        dlg.UpdateTransitionDisplay();
        return S_OK;
    }
    try {
        ScopedLock lock(sceneLock);
        dlg.m_views.reserve(size_t(count));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = S_OK;
    for (int index = int(before); index < count && SUCCEEDED(hr); ++index) {
        ComPtr<CCorvixMavrenView> view;
        hr = CreateView(dlg, index, view);
        if (SUCCEEDED(hr)) {
            ScopedLock lock(sceneLock);
            dlg.m_views.push_back(view);
        }
    }
    dlg.ApplyTooltipsXml();
    for (size_t index = before; index < dlg.m_views.size(); ++index) dlg.FinishViewPanel(*dlg.m_views[index]);
    dlg.UpdateTransitionDisplay();
    return hr;
}

// "viewhtml:" n: n from 1.
HRESULT ViewHtmlIndex(const PropertyRequest& request, int& index)
{
    index = property_text::ParseInt(wcschr(request.name, L':') + 1);
    return index >= 1 ? S_OK : E_INVALIDARG;
}

HRESULT GetViewHtml(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    int index = 0;
    RETURN_IF_FAILED(ViewHtmlIndex(request, index));
    const auto entry = dlg.m_viewHtml.find(index);
    value.Empty();
    if (entry != dlg.m_viewHtml.end()) property_text::FormatUInt(value, entry->second);
    return S_OK;
}

// A view that exists is made again, so its windows take the new word; a view
// that cannot be made leaves the old one in place.
HRESULT SetViewHtml(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    int index = 0;
    RETURN_IF_FAILED(ViewHtmlIndex(request, index));
    if (value.IsEmpty()) dlg.m_viewHtml.erase(index);
    else dlg.m_viewHtml[index] = uint32_t(_wtoi(value));
    if (size_t(index) >= dlg.m_views.size()) return S_OK;
    ComPtr<CCorvixMavrenView> view;
    RETURN_IF_FAILED(CreateView(dlg, index, view));
    if (!dlg.m_hWnd) return S_OK;
    {
        ScopedLock lock(dlg.m_videoThread.m_sceneLock);
        dlg.m_views[size_t(index)].Swap(view);
    }
    // The new view is listed now: its panels take the tooltips too.
    dlg.ApplyTooltipsXml();
    dlg.FinishViewPanel(*dlg.m_views[size_t(index)]);
    return S_OK;  // the old view and its windows go outside the lock
}

HRESULT GetSplitScene(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kNumbered>(dlg, request, view));
    value = view->m_splitScene.ToText();
    return S_OK;
}

HRESULT SetSplitScene(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kNumbered>(dlg, request, view));
    RETURN_HR_IF(E_INVALIDARG, !SceneKey::FromText(value, view->m_splitScene));
    view->m_props.RefreshSceneButtonStates();
    return S_OK;
}

HRESULT GetHighlightedItem(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kNumbered>(dlg, request, view));
    value.Empty();
    RETURN_HR_IF(kPropertyNotFound, !view->m_highlightedItem);
    FormatGuid(value, view->m_highlightedItem->m_id);
    return S_OK;
}

HRESULT GetSelectedItems(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kNumbered>(dlg, request, view));
    value.Empty();
    RETURN_HR_IF(kPropertyNotFound, view->m_selection.empty());
    for (const ComPtr<CVideoItem>& item : view->m_selection) {
        CString id;
        FormatGuid(id, item->m_id);
        if (!value.IsEmpty()) value += L',';
        value += id;
    }
    return S_OK;
}

// Bit 0 of the panel word: the bottom panel.
HRESULT GetBottomPanel(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kIndexed>(dlg, request, view));
    property_text::FormatFlag(value, int32_t(view->m_panelFlags & 1));
    return S_OK;
}

HRESULT SetBottomPanel(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    RETURN_IF_FAILED(AddressedView<Addressing::kIndexed>(dlg, request, view));
    view->m_panelFlags = (view->m_panelFlags & ~1u) | uint32_t(property_text::ParseFlag(value));
    dlg.UpdateViewWindowRect(*view);
    return S_OK;
}

// ---- The window's own ----

HRESULT GetEmptySceneHint(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatInt(value, dlg.m_settings.m_showEmptySceneHint);
    return S_OK;
}

HRESULT SetEmptySceneHint(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_settings.m_showEmptySceneHint = property_text::ParseInt(value);
    ForEachLiveView(dlg, [](CCorvixMavrenView& view) {
        view.m_video.UpdateTutorial();
        view.m_video.UpdateScaledWorkspace();
        view.RebuildWorkspaceObjects();
    });
    return dlg.SaveSettings();
}

// Modes above 2 are 0.
HRESULT SetFreeControlMode(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_freeControlMode = property_text::ParseInt(value);
    if (dlg.m_freeControlMode > 2) dlg.m_freeControlMode = 0;
    dlg.PositionAllViewWindows();
    return S_OK;
}

constexpr Addressing kNumbered = Addressing::kNumbered;
constexpr ValueKind kSize = value_kind::List(2, L"width,height");

const Row kViewRows[] = {
    Row{L"resolution", &GetResolution, &SetResolution}.Takes(kSize),
    Row{L"viewport", &GetViewport, &SetViewport}.Takes(kSize),
    Row{L"client", &GetClient, &SetClient}.Takes(kSize),
    ViewField<FlagText, &CCorvixMavrenView::m_enhancedScaling, &UpdateScaled>::Make(L"enhancescalingvp"),
    ViewField<PlainText, &CVideoDlg::m_preview, &UpdateCopy>::Make(L"preview"),
    ViewField<PlainText, &CVideoDlg::m_previewConfig, &UpdateCopy>::Make(L"previewconfig"),
    ViewField<FlagText, &CCorvixMavrenView::m_enabled, &ApplyEnabled>::Make(L"enableview"),
    ViewField<FlagText, &CCorvixMavrenView::m_displayed, &SyncObjectsAndScale>::Make(L"displayview"),
    ViewField<FlagText, &CCorvixMavrenView::m_composition, &SyncObjects>::Make(L"viewcomposition"),
    Row{L"viewscount", &GetViewsCount, &SetViewsCount}.Takes(value_kind::Number(1, kMostViews)),
    Row{L"viewhtml:", &GetViewHtml, &SetViewHtml}.Takes(
        value_kind::Number().Empty(L"removes the view's number, and the view is made again without it")),
    ViewField<UIntText, &CCorvixMavrenView::m_layoutMode, &LayOutPanel, kNumbered>::Make(L"viewlayout:"),
    ViewField<UIntText, &CCorvixMavrenView::m_layoutPresetsMode, &LayOutPanel, kNumbered>::Make(
        L"viewlayoutpresets:"),
    Row{L"viewsplitscene:", &GetSplitScene, &SetSplitScene}.Takes(value_kind::Scene()),
    ViewField<IntText, &CCorvixMavrenView::m_renderMode, &SyncObjectsAndScale, kNumbered>::Make(
        L"viewrendermode:"),
    {L"viewitemhighlighted:", &GetHighlightedItem, nullptr},
    {L"viewitemselected:", &GetSelectedItems, nullptr},
    PropertyField<CCorvixMavrenDlg, IntText, &CCorvixMavrenDlg::m_viewHotKeys>::Row(L"viewhotkeys"),
    Row{L"showbottompanel", &GetBottomPanel, &SetBottomPanel}.Takes(value_kind::Flag()),
    Row{L"enableemptyscenehint", &GetEmptySceneHint, &SetEmptySceneHint}.Takes(value_kind::Number()),
    Row{L"freectrlmode", &PropertyField<CCorvixMavrenDlg, IntText, &CCorvixMavrenDlg::m_freeControlMode>::Get,
        &SetFreeControlMode}
        .Takes(value_kind::Number()),
};

} // namespace

std::span<const MainDlgPropertyRow> ViewPropertyRows() { return kViewRows; }
