// The item's render-engine object texts: the main object with its shader chain,
// the intermediate scene object that runs all passes but the last, letterbox bars,
// the overlay picture and the outline; and the per-frame register update that
// spares the rebuild while only the scene object's registers change.
#include <optional>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/CriticalSection.h"
#include "platform/HResult.h"
#include "scenes/ItemShaderPasses.h"
#include "scenes/ObjectXmlText.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr unsigned kOpaqueWhite = 4294967295u;

// Page, movie and model content keeps rendering while hidden.
bool IsContentSource(uint32_t type) { return type == kSourceFlash || type == kSourceWebPage || type == kSourceModel3d; }

bool ContentSizePending(const CVideoSource& source)
{
    return IsContentSource(source.m_type) && (source.m_contentSize.cx < 1 || source.m_contentSize.cy < 1);
}

CObjectXmlElement PositionedObject(const wchar_t* type)
{
    CObjectXmlElement object(L"object");
    if (type) object.SetAttribute(L"type", type);
    object.SetAttribute(L"pos", L"9");
    object.SetAttributeUInt(L"color", kOpaqueWhite);
    object.AddChild(L"pos");
    return object;
}

void SetPosition(CObjectXmlElement& object, const float rect[4])
{
    object.SetAttributeFloat(L"pos\\x", rect[0]);
    object.SetAttributeFloat(L"pos\\y", rect[1]);
    object.SetAttributeFloat(L"pos\\cx", rect[2] - rect[0]);
    object.SetAttributeFloat(L"pos\\cy", rect[3] - rect[1]);
}

// The 3D corners of the quad'th rectangle of the quad list, when the list has it.
void SetQuad(CObjectXmlElement& object, const CVideoItem& item, size_t quad)
{
    const std::vector<float>& v = item.m_quadVertices;
    if (v.size() < (quad + 1) * 12) return;
    const float* q = v.data() + quad * 12;
    object.SetAttribute(L"pos\\xyz", FormatString(L"%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e", q[0],
                                                  q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9], q[10], q[11])
                                         .View());
    object.SetAttribute(L"pos\\xyz_c",
                        FormatString(L"%.9e,%.9e", item.m_rotationCentre[0], item.m_rotationCentre[1]).View());
}

void SetPixelShader(CObjectXmlElement& object, const wchar_t* prefix, const CString& shader, const CString& own,
                    const CString& registers)
{
    object.SetAttribute(FormatString(L"%spixshader\\text", prefix).View(), shader.View());
    object.SetAttribute(FormatString(L"%spixshader\\regs", prefix).View(), own.View());
    object.SetAttribute(FormatString(L"%spixshader\\regs2", prefix).View(), registers.View());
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

// Two or more passes: the item's scene object runs all but the last, and the main
// object draws the scene object. A failure leaves the main object to the caller's
// single-pass fall-back.
HRESULT BuildSceneObject(CVideoItem& item, CObjectXmlElement& main, IRenderEngineObject* shown)
{
    CVideoSource& source = *item.m_source;
    const std::vector<ShaderEntry>& passes = item.m_shaderPasses;
    LONG width = 0, height = 0;
    const HRESULT sized = shown->GetSizeParameter(BStr(L"NativeSize"), &width, &height);
    const bool contentPending = ContentSizePending(source);
    if ((FAILED(sized) || width <= 0 || height <= 0) && contentPending) width = height = 1;

    CObjectXmlElement scene(L"object");
    scene.SetAttribute(L"type", L"scene");
    scene.AddChild(L"bitmapinfoheader");
    CObjectXmlElement& firstPass = scene.AddChild(L"object");
    firstPass.SetAttribute(L"name", L"firstpass");
    firstPass.SetAttribute(L"pos", L"9");
    firstPass.SetAttributeUInt(L"color", kOpaqueWhite);
    firstPass.SetAttribute(L"minfilter", L"1");
    firstPass.SetAttribute(L"magfilter", L"1");
    CObjectXmlElement& unitPos = firstPass.AddChild(L"pos");
    unitPos.SetAttribute(L"x", L"0");
    unitPos.SetAttribute(L"y", L"0");
    unitPos.SetAttribute(L"cx", L"1");
    unitPos.SetAttribute(L"cy", L"1");
    firstPass.AddChild(L"pixshader").SetAttribute(L"text", L"{ccshader_nokeynocc}");
    CObjectXmlElement& params = scene.AddChild(L"params");
    params.SetAttribute(L"postproc", L"alphasmoothing5");
    params.SetAttribute(L"composition", L"0");

    scene.SetAttribute(L"params\\postproc", JoinPasses(passes, &ShaderEntry::shader, L",").View());
    scene.SetAttribute(L"params\\postprocregs", item.m_postProcessRegisters.View());
    scene.SetAttribute(L"params\\postprocaddonobj", JoinPasses(passes, &ShaderEntry::resources, L"|").View());
    scene.SetAttribute(L"id", item.m_objectId.View());
    scene.SetAttribute(L"object\\id", source.GetShownObjectId().View());
    scene.SetAttribute(L"params\\mipmaps", source.WantsMipmaps() ? L"1" : L"0");
    if (contentPending) scene.SetAttribute(L"params\\fitscene", L"1");
    scene.SetAttributeInt(L"bitmapinfoheader\\biWidth", int(width));
    scene.SetAttributeInt(L"bitmapinfoheader\\biHeight", int(height));
    SetPixelShader(scene, L"object\\", passes.front().shader, item.m_ownRegisters, passes.front().registers);
    scene.SetAttribute(L"object\\addonobj", passes.front().resources.View());

    SetPixelShader(main, L"", passes.back().shader, item.m_ownRegisters, passes.back().registers);
    main.SetAttribute(L"addonobj", passes.back().resources.View());

    const CString xml = scene.ToText();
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
    main.SetAttribute(L"id", item.m_objectId.View());
    return S_OK;
}

// The main object and the letterbox bars into A and B.
HRESULT BuildMainObject(CVideoItem& item, int alpha, bool hidden)
{
    CVideoSource& source = *item.m_source;
    const float* d = item.m_displayedRect;
    CObjectXmlElement main = PositionedObject(nullptr);
    main.AddChild(L"crop");
    main.AddChild(L"pixshader").SetAttribute(L"text", L"{ccshader_nokeynocc}");
    main.SetAttribute(L"id", source.GetShownObjectId().View());
    main.SetAttribute(L"invisible", source.m_invisible ? L"1" : L"0");
    main.SetAttributeInt(L"minfilter", source.m_minFilter);
    main.SetAttributeInt(L"magfilter", source.m_magFilter);
    if (item.m_pixAlign) main.SetAttribute(L"pixalign", L"1");
    SetPosition(main, d);
    main.SetAttributeInt(L"pos\\rotate", item.m_rotateCanvas);
    SetQuad(main, item, 0);
    float crop[4];
    item.GetAnimatedCrop(crop);
    main.SetAttributeFloat(L"crop\\left", crop[0]);
    main.SetAttributeFloat(L"crop\\top", crop[1]);
    main.SetAttributeFloat(L"crop\\right", crop[2]);
    main.SetAttributeFloat(L"crop\\bottom", crop[3]);

    const ColorKeyShader colorKey = MakeColorKeyShader(item, alpha, CameraRemovesBackground(item));
    {
        // The pass assembly re-enters the scene lock the caller holds.
        std::optional<ScopedLock> hold;
        if (CriticalSection* lock = item.GetOwnerLock()) hold.emplace(*lock);
        RETURN_IF_FAILED(AssembleShaderPasses(item, colorKey, hidden));
    }

    IRenderEngineObject* shown = source.GetShownObject();
    const std::vector<ShaderEntry>& passes = item.m_shaderPasses;
    bool drawn = false;
    if (shown && passes.size() == 1) {
        ReleaseSceneObject(item);
        SetPixelShader(main, L"", passes.front().shader, item.m_ownRegisters, passes.front().registers);
        if (item.m_edgeEffectMaskMode && item.m_maskItem && item.m_maskItem->m_source)
            main.SetAttribute(L"addonobj", item.m_maskItem->m_source->GetShownObjectId().View());
        drawn = true;
    } else if (shown) {
        drawn = SUCCEEDED(BuildSceneObject(item, main, shown));
    }
    if (!drawn) {
        ReleaseSceneObject(item);
        SetPixelShader(main, L"", colorKey.shaderId, item.m_ownRegisters, colorKey.registers);
    }

    main.SetAttribute(L"sizealign", L"1");
    item.m_objectXml = main.ToText();
    // sizealign is the root's last attribute and quotes inside values are escaped,
    // so its first occurrence is the root's.
    item.m_objectXmlUnaligned = item.m_objectXml;
    item.m_objectXmlUnaligned.Str().replace(item.m_objectXml.Find(L" sizealign=\"1\""), 14, L" sizealign=\"0\"");

    if ((static_cast<uint32_t>(item.m_border) >> 24) < 0x80) return S_OK;
    const int64_t color = int64_t((uint32_t(alpha) << 24) | (uint32_t(item.m_border) & 0xFFFFFF));
    for (size_t i = 0; i < item.m_letterboxBars.size(); ++i) {
        CObjectXmlElement bar = PositionedObject(L"fillrect");
        bar.SetAttribute(L"invisible", source.m_invisible ? L"1" : L"0");
        bar.SetAttribute(L"color", FormatString(L"%I64d", color).View());
        bar.SetAttributeInt(L"pixalign", item.m_pixAlign);
        SetPosition(bar, item.m_letterboxBars[i].data());
        SetQuad(bar, item, i + 1);
        const CString text = bar.ToText();
        item.m_objectXml += text;
        item.m_objectXmlUnaligned += text;
    }
    return S_OK;
}

void NotifyRenderListeners(CVideoItem& item)
{
    if (item.m_renderListeners.empty()) return;
    const BStr text(item.m_objectXml);
    // A copy: a listener may register or remove listeners.
    const auto listeners = item.m_renderListeners;
    for (const ComPtr<IVideoItemRenderListener>& listener : listeners) {
        if (listener->OnItemRenderObject(text, static_cast<IUnknown*>(&item)) == RPC_E_DISCONNECTED)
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

void RefreshRenderObjectCallback(CVideoItem& item)
{
    if (item.m_holdsSourceUse) item.UpdateRenderObject();
}

} // namespace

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
    if (source.IsReadyToDisplay()) RETURN_IF_FAILED(BuildMainObject(*this, alpha, hidden));
    else ReleaseSceneObject(*this);

    if (hidden || !visible) return S_OK;
    if (m_overlayObject && !m_itemTransitionRunning) {
        CObjectXmlElement overlay = PositionedObject(nullptr);
        overlay.SetAttribute(L"id", m_overlayObjectId.View());
        overlay.SetAttributeInt(L"pixalign", m_pixAlign);
        SetPosition(overlay, m_displayedRect);
        const CString text = overlay.ToText();
        m_objectXml += text;
        m_objectXmlUnaligned += text;
    }
    if (m_highlight == 1 || m_highlight == 2 || m_selectedOutline == 1) {
        CCorvixMavrenDlg* owner = GetOwnerWindow();
        CString outline;
        MakeItemRectObjectXml(outline, GetMixerSize(), m_fittedTargetRect, owner ? owner->m_outlineInvisible : 0,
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
    if (result == 1) NotifyRenderListeners(*this);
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

HRESULT CVideoItem::AddRenderListener(IVideoItemRenderListener* listener)
{
    RETURN_HR_IF_NULL(E_POINTER, listener);
    m_renderListeners.emplace_back(listener);
    return S_OK;
}

void CVideoItem::RemoveRenderListener(IVideoItemRenderListener* listener)
{
    for (auto it = m_renderListeners.begin(); it != m_renderListeners.end(); ++it) {
        if (it->Get() == listener) {
            m_renderListeners.erase(it);
            return;
        }
    }
}
