// Output views: their settings from a channel description, their sharing
// between outputs, and the scene object text that places the shown picture
// inside the output's frame.
#include <algorithm>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/RandomNoiseObject.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// ---- Placement of the source inside the target area ----

struct Placement {
    RECT crop;         // in source pixels
    RECT destination;  // in picture pixels
};

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// Products in 64 bits, divisions toward zero.
int Scale(int value, int multiplier, int divisor) { return int(int64_t(value) * multiplier / divisor); }

RECT CentredIn(const RECT& area, int width, int height)
{
    const int left = area.left + (Width(area) - width) / 2, top = area.top + (Height(area) - height) / 2;
    return {left, top, left + width, top + height};
}

RECT CentredCrop(int sw, int sh, int width, int height)
{
    const int left = (sw - width) / 2, top = (sh - height) / 2;
    return {left, top, left + width, top + height};
}

SIZE Letterboxed(int sw, int sh, int tw, int th)
{
    const int fitted = Scale(sw, th, sh);
    return {std::min(tw, fitted), tw < fitted ? Scale(sh, tw, sw) : th};
}

void Letterbox(Placement& p, int sw, int sh, const RECT& target)
{
    const SIZE fit = Letterboxed(sw, sh, Width(target), Height(target));
    p.destination = CentredIn(target, fit.cx, fit.cy);
}

void Smart(Placement& p, int sw, int sh, const RECT& target)
{
    SIZE fit = Letterboxed(sw, sh, Width(target), Height(target));
    if (fit.cx >= sw && fit.cy >= sh) fit = {sw, sh};  // never enlarged
    p.destination = CentredIn(target, fit.cx, fit.cy);
}

void Crop(Placement& p, int sw, int sh, const RECT& target)
{
    const int tw = Width(target), th = Height(target);
    const int y = Scale(sh, tw, th);
    const SIZE crop = sw < y ? SIZE{sw, Scale(sw, th, tw)} : SIZE{y, sh};
    p.crop = CentredCrop(sw, sh, crop.cx, crop.cy);
}

void Pad(Placement& p, int sw, int sh, const RECT& target)
{
    const int cw = std::min(sw, int(Width(target))), ch = std::min(sh, int(Height(target)));
    p.crop = CentredCrop(sw, sh, cw, ch);
    p.destination = CentredIn(target, cw, ch);
}

struct PlacementMode {
    const wchar_t* name;
    void (*place)(Placement&, int sw, int sh, const RECT& target);
};
constexpr PlacementMode kPlacements[] = {
    {L"letterbox", &Letterbox}, {L"smart", &Smart}, {L"crop", &Crop}, {L"pad", &Pad},
};

Placement Place(const CString& mode, int sw, int sh, const RECT& target)
{
    Placement placement{{0, 0, sw, sh}, target};  // any other mode stretches
    if (sw <= 0 || sh <= 0 || Width(target) <= 0 || Height(target) <= 0) return placement;
    for (const PlacementMode& entry : kPlacements)
        if (mode == entry.name) entry.place(placement, sw, sh, target);
    return placement;
}

CString Fraction(float value) { return FormatString(L"%.9e", double(value)); }

CString Band(uint32_t color, float x, float y, float cx, float cy)
{
    return FormatString(L"\t<object type=\"fillrect\" pos=\"9\" color=\"%u\" pixalign=\"1\">\r\n"
                        L"\t\t<pos x=\"%s\" y=\"%s\" cx=\"%s\" cy=\"%s\" />\r\n\t</object>\r\n",
                        color, Fraction(x), Fraction(y), Fraction(cx), Fraction(cy));
}

// What the picture shows: its engine object id, its size and the item's shader.
struct ShownSource {
    CString objectId;
    int width = 0, height = 0;
    CString shader;
};

} // namespace

void CCorvixMavrenDlg::ReadOutputViewSettings(const CChannelDescription& description,
                                              CCorvixStreamingOutputSet& settings) const
{
    settings.noise = description.noise;
    settings.width = description.width;
    settings.height = description.height;
    if (!description.noise) {
        if (description.hasView) {
            settings.kind = CCorvixStreamingOutputSet::kEngineObject;
            settings.name = FormatString(L"workspace_wm-%u", unsigned(description.ViewIndex()));
        } else if (description.hasVideoItem) {
            settings.kind = CCorvixStreamingOutputSet::kItem;
            settings.name = description.videoItem;
        } else if (description.hasVideoItemSource) {
            settings.kind = CCorvixStreamingOutputSet::kItemSource;
            settings.name = description.videoItemSource;
        } else if (description.hasScene) {
            settings.kind = CCorvixStreamingOutputSet::kScene;
            settings.name = description.scene;
        } else {
            settings.kind = CCorvixStreamingOutputSet::kEngineObject;
            settings.name = L"workspace_wm-0";
        }
        settings.mipmap = description.mipmap;
        settings.aspectMode = description.aspectMode;
        settings.padColor = uint32_t(description.padColor);
        settings.pad = {description.padLeft, description.padTop, description.padRight, description.padBottom};
    }
    if (description.hwCodec.IsEmpty()) {
        settings.biCompression = int32_t(description.biCompression);
        settings.biBitCount = int32_t(description.biBitCount);
        settings.convMethod = int32_t(description.convMethod);
        settings.argb = int32_t(description.outArgb);
        settings.premul = int32_t(description.outPremul);
    }
}

HRESULT CCorvixMavrenDlg::GetOrCreateOutputView(CUsePtr* view, const CCorvixStreamingOutputSet& settings)
{
    RETURN_HR_IF_NULL(E_POINTER, view);
    {
        ScopedLock lock(m_outputs.lock);
        for (const auto* outputs : {&m_outputs.streams, &m_outputs.vcams})
            for (const auto& [name, output] : *outputs) {
                CCorvixStreamingOutput* shared = output.outputView.Get();
                if (shared && static_cast<const CCorvixStreamingOutputSet&>(*shared) == settings) {
                    view->Attach(shared);
                    return S_OK;
                }
            }
    }
    ComPtr<CCorvixStreamingOutput> created;
    const HRESULT made = CCorvixStreamingOutput::CreateInstance(created);
    if (!created) return made;
    RETURN_IF_FAILED(made);
    static_cast<CCorvixStreamingOutputSet&>(*created) = settings;
    view->Attach(created.Get());
    RETURN_HR_IF(E_UNEXPECTED, !m_renderEngine);
    CString text;
    RETURN_IF_FAILED(BuildOutputViewSceneXml(*created, text));
    return m_renderEngine->CreateObject(BStr(text), nullptr, created->m_sceneObject.Put());
}

namespace {

// Attaches the view to the item, source or scene it shows; once.
HRESULT AttachToShown(CCorvixMavrenDlg& dlg, CCorvixStreamingOutput& view)
{
    if (view.m_attached) return S_OK;
    if (view.kind == CCorvixStreamingOutputSet::kItem || view.kind == CCorvixStreamingOutputSet::kItemSource) {
        ComPtr<CVideoItem> item;
        if (!dlg.FindItemByGuidText(item, view.name) || !item->GetSource()) return E_INVALIDARG;
        CVideoSource& source = *item->GetSource();
        if (view.kind == CCorvixStreamingOutputSet::kItem) {
            view.m_itemObjectXml = item->m_objectXml;
            RETURN_IF_FAILED(item->AddRenderListener(&view));
        } else {
            view.m_sourceObjectId = source.GetShownObjectId();
            source.m_duplicationCallbacks.emplace_back(static_cast<IVideoSourceDuplicationCB*>(&view));
        }
        SIZE size{};
        if (!source.GetNativeSize(size, 0)) size = {};
        view.m_nativeWidth = size.cx;
        view.m_nativeHeight = size.cy;
    } else if (view.kind == CCorvixStreamingOutputSet::kScene) {
        ComPtr<CVideoPlaceConfig> scene;
        RETURN_IF_FAILED(dlg.m_scenes.GetSceneById(scene, view.name, false));
        // The list answers a missing keyed scene with no scene: nothing to show.
        RETURN_HR_IF(E_INVALIDARG, !scene);
        view.m_sceneActivator.Set(scene.Get(), 1);
    }
    view.m_attached = 1;
    return S_OK;
}

// The engine object id and size of what the view shows.
HRESULT FindShownSource(const CCorvixMavrenDlg& dlg, const CCorvixStreamingOutput& view, ShownSource& shown)
{
    shown.width = int(dlg.m_settings.m_renderWidth);
    shown.height = int(dlg.m_settings.m_renderHeight);
    const bool native = view.m_nativeWidth > 0 && view.m_nativeHeight > 0;
    switch (view.kind) {
    case CCorvixStreamingOutputSet::kItem: {
        CKRXMLParser2 item;
        RETURN_HR_IF(E_FAIL, FAILED(item.LoadXml(FormatString(L"<configuration>%s</configuration>",
                                                              view.m_itemObjectXml))));
        RETURN_HR_IF(E_FAIL, item.GetCount(L"object") == 0);
        RETURN_HR_IF(E_FAIL, item.GetAttribute(L"object 0\\id", shown.objectId) != S_OK);
        item.GetNodeXml(L"object 0\\pixshader", TRUE, shown.shader, L"");
        break;
    }
    case CCorvixStreamingOutputSet::kItemSource:
        shown.objectId = view.m_sourceObjectId;
        break;
    case CCorvixStreamingOutputSet::kScene: {
        CVideoPlaceConfig* scene = view.m_sceneActivator.GetScene();
        RETURN_HR_IF(E_UNEXPECTED, !scene);
        shown.objectId = scene->GetRenderId();
        break;
    }
    default:
        shown.objectId = view.name;
        break;
    }
    if (native && (view.kind == CCorvixStreamingOutputSet::kItem || view.kind == CCorvixStreamingOutputSet::kItemSource)) {
        shown.width = view.m_nativeWidth;
        shown.height = view.m_nativeHeight;
    }
    return S_OK;
}

} // namespace

HRESULT CCorvixMavrenDlg::BuildOutputViewSceneXml(CCorvixStreamingOutput& view, CString& text)
{
    return ComBoundary([&]() -> HRESULT {
        const CString& viewId = view.m_sceneObjectId;
        if (view.noise) {
            if (!view.m_noiseBitmap) {
                RETURN_HR_IF(E_UNEXPECTED, !m_renderEngine);
                const CString bitmap = FormatString(
                    L"<object id=\"obj-randomnoise-%s\" type=\"bitmap\">\r\n\t<bitmapinfoheader biWidth=\"%d\" "
                    L"biHeight=\"%d\" biBitCount=\"%d\" biCompression=\"%d\" />\r\n</object>",
                    viewId, view.width, view.height, 32, 0);
                RETURN_IF_FAILED(m_renderEngine->CreateObject(BStr(bitmap), nullptr, view.m_noiseBitmap.Put()));
            }
        } else {
            RETURN_IF_FAILED(AttachToShown(*this, view));
        }
        view.width = (view.width + 1) & ~1;
        view.height = (view.height + 1) & ~1;
        const int W = view.width, H = view.height;

        CString bands, content;
        if (view.noise) {
            BuildRandomNoiseObjectXml(*this, content, viewId);
        } else {
            ShownSource shown;
            RETURN_IF_FAILED(FindShownSource(*this, view, shown));
            const int sw = shown.width, sh = shown.height;
            RECT target{view.pad.left, view.pad.top, W - view.pad.right, H - view.pad.bottom};
            if (IsRectEmpty(&target)) target = {0, 0, W, H};
            const Placement placed = Place(view.aspectMode, sw, sh, target);
            const RECT& d = placed.destination;
            const RECT& s = placed.crop;
            const float x = float(d.left) / float(W), y = float(d.top) / float(H);
            const float cx = float(Width(d)) / float(W), cy = float(Height(d)) / float(H);
            const uint32_t color = (view.padColor & 0xFFFFFF) ? (view.padColor | 0xFF000000u) : 0;
            if (Width(s) > 0 && Height(s) > 0 && Width(d) > 0 && Height(d) > 0) {
                if (color) {
                    bands += Band(color, 0, 0, 1, y);
                    bands += Band(color, 0, y + cy, 1, 1 - y - cy);
                    bands += Band(color, 0, y, x, cy);
                    bands += Band(color, x + cx, y, 1 - x - cx, cy);
                }
                const CString picture = FormatString(
                    L"\t<object id=\"\" pos=\"9\" color=\"4294967295\" pixalign=\"1\" sizealign=\"0\" mipmap=\"%d\">\r\n"
                    L"\t\t<pos x=\"%s\" y=\"%s\" cx=\"%s\" cy=\"%s\" />\r\n"
                    L"\t\t<crop left=\"%s\" top=\"%s\" right=\"%s\" bottom=\"%s\" />\r\n\t\t%s\t</object>\r\n",
                    view.mipmap, Fraction(x), Fraction(y), Fraction(cx), Fraction(cy),
                    Fraction(float(s.left) / float(sw)), Fraction(float(s.top) / float(sh)),
                    Fraction(float(sw - s.right) / float(sw)), Fraction(float(sh - s.bottom) / float(sh)),
                    shown.shader);
                CKRXMLParser2 object;
                RETURN_IF_FAILED(object.LoadXml(picture));
                RETURN_IF_FAILED(object.SetAttribute(L"id", shown.objectId));
                RETURN_IF_FAILED(object.GetXml(content));
            } else if (color) {
                bands = FormatString(L"\t<object type=\"fillrect\" pos=\"9\" color=\"%u\">\r\n"
                                     L"\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t</object>\r\n", color);
            }
        }
        text.Format(L"<object id=\"%s\" type=\"scene\">\r\n\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" "
                    L"biCompression=\"%d\" biBitCount=\"%d\" ConvMethod=\"%u\" argb=\"%u\" premul=\"%u\" />\r\n"
                    L"%s%s</object>",
                    viewId, W, H, view.biCompression, view.biBitCount, unsigned(view.convMethod),
                    unsigned(view.argb), unsigned(view.premul), bands, content);
        return S_OK;
    });
}

void CCorvixMavrenDlg::RefreshNoiseObjects()
{
    for (const auto& [viewId, object] : m_outputs.noiseRegistry) {
        CString text;
        BuildRandomNoiseObjectXml(*this, text, viewId);
        if (object) object->SetParameter(BStr(L"objects"), BStr(FormatString(L"<object>%s</object>", text)));
    }
}
