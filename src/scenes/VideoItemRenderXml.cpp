// The item's render-engine object texts: the main object with its shader chain,
// the intermediate scene object that runs all passes but the last, letterbox bars,
// the overlay picture and the outline; and the per-frame register update that
// spares the rebuild while only the scene object's registers change.
#include <optional>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/CriticalSection.h"
#include "platform/HResult.h"
#include "scenes/ContentSources.h"
#include "scenes/ItemShaderPasses.h"
#include "scenes/ObjectXmlText.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr unsigned kOpaqueWhite = 4294967295u;

// The item's turned quad for its quad'th rectangle (0 the picture, then the bars).
const float* QuadOf(const CVideoItem& item, size_t quad)
{
    const std::vector<float>& v = item.m_quadVertices;
    return v.size() >= (quad + 1) * 12 ? v.data() + quad * 12 : nullptr;
}

CString JoinPasses(const std::vector<ShaderEntry>& passes, CString ShaderEntry::*field, const wchar_t* separator)
{
    CString joined;
    for (size_t i = 1; i + 1 < passes.size(); ++i) {
        if (i > 1) joined += separator;
        joined += passes[i].*field;
    }
    return joined;
}

void ReleaseSceneObject(CVideoItem& item)
{
    item.m_sceneObject.Reset();
    item.m_lastSceneObjectXml.Empty();
}

// What the main object draws and with which shader; the rest comes from the item.
struct MainObjectFields {
    CString id;
    bool hasAddon = false;
    CString addon;
    CString shader;
    const CString* registers = nullptr;
};

void WriteMainObject(CString& out, const CVideoItem& item, const MainObjectFields& fields, const float crop[4])
{
    const CVideoSource& source = *item.m_source;
    out += L"<object pos=\"9\" color=\"4294967295\"";
    AppendAttribute(out, L"id", fields.id);
    out.AppendFormat(L" invisible=\"%s\" minfilter=\"%d\" magfilter=\"%d\"", source.m_invisible ? L"1" : L"0",
                     source.m_minFilter, source.m_magFilter);
    if (item.m_pixAlign) out += L" pixalign=\"1\"";
    if (fields.hasAddon) AppendAttribute(out, L"addonobj", fields.addon);
    out += L" sizealign=\"1\">\r\n\t<pos";
    AppendPositionAttributes(out, item.m_displayedRect);
    out.AppendFormat(L" rotate=\"%d\"", item.m_rotateCanvas);
    if (const float* quad = QuadOf(item, 0)) AppendQuadAttributes(out, quad, item.m_rotationCentre);
    out.AppendFormat(L" />\r\n\t<crop left=\"%.9e\" top=\"%.9e\" right=\"%.9e\" bottom=\"%.9e\" />\r\n\t<pixshader",
                     crop[0], crop[1], crop[2], crop[3]);
    AppendAttribute(out, L"text", fields.shader);
    AppendAttribute(out, L"regs", item.m_ownRegisters);
    AppendAttribute(out, L"regs2", *fields.registers);
    out += L" />\r\n</object>\r\n";
}

CString MakeSceneObjectXml(const CVideoItem& item, SIZE size, bool contentPending)
{
    const CVideoSource& source = *item.m_source;
    const std::vector<ShaderEntry>& passes = item.m_shaderPasses;
    const ShaderEntry& first = passes.front();
    CString xml;
    xml.Str().reserve(2048);
    xml += L"<object type=\"scene\"";
    AppendAttribute(xml, L"id", item.m_objectId);
    xml.AppendFormat(L">\r\n\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" />\r\n\t<object name=\"firstpass\" "
                     L"pos=\"9\" color=\"4294967295\" minfilter=\"1\" magfilter=\"1\"",
                     int(size.cx), int(size.cy));
    AppendAttribute(xml, L"id", source.GetShownObjectId());
    AppendAttribute(xml, L"addonobj", first.resources);
    xml += L">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t\t<pixshader";
    AppendAttribute(xml, L"text", first.shader);
    AppendAttribute(xml, L"regs", item.m_ownRegisters);
    AppendAttribute(xml, L"regs2", first.registers);
    xml += L" />\r\n\t</object>\r\n\t<params";
    AppendAttribute(xml, L"postproc", JoinPasses(passes, &ShaderEntry::shader, L","));
    xml += L" composition=\"0\"";
    AppendAttribute(xml, L"postprocregs", item.m_postProcessRegisters);
    AppendAttribute(xml, L"postprocaddonobj", JoinPasses(passes, &ShaderEntry::resources, L"|"));
    xml += source.WantsMipmaps() ? L" mipmaps=\"1\"" : L" mipmaps=\"0\"";
    if (contentPending) xml += L" fitscene=\"1\"";
    xml += L" />\r\n</object>\r\n";
    return xml;
}

// Two or more passes: the item's scene object runs all but the last. On success
// the main object draws the scene object.
HRESULT BuildSceneObject(CVideoItem& item, IRenderEngineObject* shown, MainObjectFields& main)
{
    LONG width = 0, height = 0;
    const HRESULT sized = shown->GetSizeParameter(BStr(L"NativeSize"), &width, &height);
    const bool contentPending = ContentSizePending(*item.m_source);
    if ((FAILED(sized) || width <= 0 || height <= 0) && contentPending) width = height = 1;
    const CString xml = MakeSceneObjectXml(item, SIZE{width, height}, contentPending);
    if (!item.m_sceneObject) {
        CCorvixMavrenDlg* owner = item.GetOwnerWindow();
        RETURN_HR_IF(E_UNEXPECTED, !owner || !owner->m_renderEngine);
        RETURN_IF_FAILED(owner->m_renderEngine->CreateObject(BStr(xml), nullptr, item.m_sceneObject.Put()));
        RETURN_HR_IF(E_UNEXPECTED, !item.m_sceneObject);
    } else if (xml != item.m_lastSceneObjectXml) {
        RETURN_IF_FAILED(item.m_sceneObject->SetObjectXml(BStr(xml), 0));
    }
    item.m_lastSceneObjectXml = xml;
    BStr extent;
    RETURN_IF_FAILED(item.m_sceneObject->GetParameter(BStr(L"fu"), extent.Put()));
    RETURN_IF_FAILED(item.m_sceneObject->GetParameter(BStr(L"fv"), extent.Put()));
    main.id = item.m_objectId;
    return S_OK;
}

// The main object and the letterbox bars into A and B.
HRESULT BuildMainObject(CVideoItem& item, int alpha, bool hidden)
{
    CVideoSource& source = *item.m_source;
    const ColorKeyShader colorKey = MakeColorKeyShader(item, alpha, CameraRemovesBackground(item));
    {
        // The pass assembly re-enters the scene lock the caller holds.
        std::optional<ScopedLock> hold;
        if (CriticalSection* lock = item.GetOwnerLock()) hold.emplace(*lock);
        RETURN_IF_FAILED(AssembleShaderPasses(item, colorKey, hidden));
    }

    MainObjectFields main;
    main.id = source.GetShownObjectId();
    IRenderEngineObject* shown = source.GetShownObject();
    const std::vector<ShaderEntry>& passes = item.m_shaderPasses;
    bool drawn = false;
    if (shown && passes.size() == 1) {
        ReleaseSceneObject(item);
        main.shader = passes.front().shader;
        main.registers = &passes.front().registers;
        if (item.m_edgeEffectMaskMode && item.m_maskItem && item.m_maskItem->m_source) {
            main.hasAddon = true;
            main.addon = item.m_maskItem->m_source->GetShownObjectId();
        }
        drawn = true;
    } else if (shown) {
        main.shader = passes.back().shader;
        main.registers = &passes.back().registers;
        main.hasAddon = true;
        main.addon = passes.back().resources;
        drawn = SUCCEEDED(BuildSceneObject(item, shown, main));
    }
    if (!drawn) {
        ReleaseSceneObject(item);
        main.shader = colorKey.shaderId;
        main.registers = &colorKey.registers;
    }

    float crop[4];
    item.GetAnimatedCrop(crop);
    item.m_objectXml.Str().reserve(1024);
    WriteMainObject(item.m_objectXml, item, main, crop);
    // sizealign is the root's last attribute and quotes inside values are escaped,
    // so its first occurrence is the root's.
    item.m_objectXmlUnaligned = item.m_objectXml;
    item.m_objectXmlUnaligned.Str().replace(item.m_objectXml.Find(L" sizealign=\"1\""), 14, L" sizealign=\"0\"");

    if ((static_cast<uint32_t>(item.m_border) >> 24) < 0x80) return S_OK;
    const int64_t color = int64_t((uint32_t(alpha) << 24) | (uint32_t(item.m_border) & 0xFFFFFF));
    CString bar;
    for (size_t i = 0; i < item.m_letterboxBars.size(); ++i) {
        bar.Format(L"<object type=\"fillrect\" pos=\"9\" color=\"%I64d\" invisible=\"%s\" pixalign=\"%d\">\r\n\t<pos",
                   color, source.m_invisible ? L"1" : L"0", item.m_pixAlign);
        AppendPositionAttributes(bar, item.m_letterboxBars[i].data());
        if (const float* quad = QuadOf(item, i + 1)) AppendQuadAttributes(bar, quad, item.m_rotationCentre);
        bar += L" />\r\n</object>\r\n";
        item.m_objectXml += bar;
        item.m_objectXmlUnaligned += bar;
    }
    return S_OK;
}

void NotifyRenderListeners(CVideoItem& item)
{
    if (item.m_renderListeners.empty()) return;
    const BStr text(item.m_objectXml);
    // A copy: a listener may register or remove listeners.
    const auto listeners = item.m_renderListeners;
    for (const ComPtr<IVideoItemDuplicationCB>& listener : listeners) {
        if (listener->OnItemDuplicated(text, static_cast<IUnknown*>(&item)) == RPC_E_DISCONNECTED)
            item.RemoveRenderListener(listener.Get());
    }
}

CVideoItem* ActiveChild(CVideoItem& item)
{
    const int32_t index = item.m_activeChild;
    return index >= 1 && size_t(index) <= item.m_children.size() ? item.m_children[size_t(index) - 1].Get() : nullptr;
}

void TakeChildTexts(CVideoItem& item, const CVideoItem& child)
{
    item.m_objectXml = child.m_objectXml;
    item.m_objectXmlUnaligned = child.m_objectXml;
    item.m_outlineXml = child.m_outlineXml;
}

void SetHighlightState(CVideoItem& item, int32_t state)
{
    for (const ComPtr<CVideoItem>& child : item.m_children) SetHighlightState(*child, state);
    item.m_highlight = state;
}

} // namespace

void RefreshRenderObjectCallback(CVideoItem& item)
{
    if (item.m_holdsSourceUse) item.UpdateRenderObject();
}

HRESULT CVideoItem::BuildRenderObjectXml()
{
    std::optional<ScopedLock> hold;
    if (CriticalSection* lock = GetOwnerLock()) hold.emplace(*lock);
    int alpha = GetAnimatedAlpha();
    m_objectXml.Empty();
    m_objectXmlUnaligned.Empty();
    m_outlineXml.Empty();
    if (!m_source) {
        ReleaseSceneObject(*this);
        return S_OK;
    }
    const CVideoSource& source = *m_source;
    const int32_t visible = GetAnimatedVisible();
    bool hidden = false;
    if (!visible && !m_itemTransitionRunning) {
        if (!IsContentSource(source.m_type)) {
            ReleaseSceneObject(*this);
            return S_OK;
        }
        alpha = 0;
        hidden = true;
    }
    if (source.m_type == kSourceDevice && source.m_audioOnly) {
        ReleaseSceneObject(*this);
        return S_OK;
    }
    // A replay output's picture is not drawn while the output's schedule runs.
    if (source.IsReadyToDisplay() && source.m_replayVisible) RETURN_IF_FAILED(BuildMainObject(*this, alpha, hidden));
    else ReleaseSceneObject(*this);

    if (hidden || !visible) return S_OK;
    if (m_overlayObject && !m_itemTransitionRunning) {
        CString overlay = L"<object pos=\"9\" color=\"4294967295\"";
        AppendAttribute(overlay, L"id", m_overlayObjectId);
        overlay.AppendFormat(L" pixalign=\"%d\">\r\n\t<pos", m_pixAlign);
        AppendPositionAttributes(overlay, m_displayedRect);
        overlay += L" />\r\n</object>\r\n";
        m_objectXml += overlay;
        m_objectXmlUnaligned += overlay;
    }
    if (m_highlight == 1 || m_highlight == 2 || m_selectedOutline == 1) {
        CCorvixMavrenDlg* owner = GetOwnerWindow();
        CString outline;
        MakeItemRectObjectXml(outline, GetMixerSize(), m_fittedTargetRect, owner ? CCorvixMavrenDlg::kOutlineInvisible : 0,
                              m_pixAlign, kOpaqueWhite);
        m_outlineXml += outline;
    }
    return S_OK;
}

HRESULT CVideoItem::UpdateRenderObject()
{
    std::optional<ScopedLock> hold;
    if (CriticalSection* lock = GetOwnerLock()) hold.emplace(*lock);
    HRESULT result = S_OK;
    CVideoItem* active = ActiveChild(*this);
    if (!m_holdsSourceUse) {
        m_objectXml.Empty();
        m_objectXmlUnaligned.Empty();
        m_outlineXml.Empty();
        ReleaseSceneObject(*this);
        for (const ComPtr<CVideoItem>& child : m_children) ReleaseSceneObject(*child);
    } else if (active) {
        CopyPlacementTo(*active);
        result = active->BuildRenderObjectXml();
        TakeChildTexts(*this, *active);
        for (const ComPtr<CVideoItem>& child : m_children)
            if (child.Get() != active) ReleaseSceneObject(*child);
        ReleaseSceneObject(*this);
    } else {
        result = BuildRenderObjectXml();
        for (const ComPtr<CVideoItem>& child : m_children) ReleaseSceneObject(*child);
    }
    NotifyRenderListeners(*this);
    return result;
}

HRESULT CVideoItem::UpdatePostProcessRegisters()
{
    if (!m_holdsSourceUse) return S_OK;
    HRESULT result = S_OK;
    if (CVideoItem* active = ActiveChild(*this)) {
        CopyPlacementTo(*active);
        result = active->UpdatePostProcessRegisters();
        if (result == 1) TakeChildTexts(*this, *active);
    } else {
        const auto baked = [this] {
            return m_ownRegisters + L";" + (m_shaderPasses.empty() ? CString() : m_shaderPasses.back().registers);
        };
        const CString before = baked();
        BuildRegisterTexts();
        if (baked() != before) {
            BuildRenderObjectXml();
            result = 1;
        } else if (m_sceneObject) {
            const CString firstPass =
                m_ownRegisters + L";" + (m_shaderPasses.empty() ? CString() : m_shaderPasses.front().registers);
            const HRESULT first = m_sceneObject->SetParameter(BStr(L"params\\postprocregs"), BStr(m_postProcessRegisters));
            const HRESULT second = m_sceneObject->SetParameter(BStr(L"objectpsregs:firstpass"), BStr(firstPass));
            result = FAILED(second) ? second : FAILED(first) ? first : S_OK;
        }
    }
    if (result == 1) {
        // The rebuilt main object reaches the engine through the scenes' texts.
        NotifyRenderListeners(*this);
        CCorvixMavrenDlg::RefreshScenesOfItem(this, 0);
    }
    return result;
}

void CVideoItem::RefreshLook()
{
    UpdateColorMatrices();
    ApplyPinnedLook(RefreshRenderObjectCallback);
    UpdateRenderObject();
}

void CVideoItem::SetHighlight(int32_t state)
{
    SyncChildPlacements();
    SetHighlightState(*this, state);
    UpdateRenderObject();
}

HRESULT CVideoItem::AddRenderListener(IVideoItemDuplicationCB* listener)
{
    RETURN_HR_IF_NULL(E_POINTER, listener);
    m_renderListeners.emplace_back(listener);
    return S_OK;
}

void CVideoItem::RemoveRenderListener(IVideoItemDuplicationCB* listener)
{
    for (auto it = m_renderListeners.begin(); it != m_renderListeners.end(); ++it) {
        if (it->Get() == listener) {
            m_renderListeners.erase(it);
            return;
        }
    }
}
