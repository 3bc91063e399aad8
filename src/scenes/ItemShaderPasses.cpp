// Shader passes of an item's render object: the colour matrix, the colour/key
// registers, the pass list and the register texts the per-frame update refreshes.
#include "scenes/ItemShaderPasses.h"

#include <cwchar>
#include <numbers>

#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

// A camera source class that keys the background out by itself.
constexpr CLSID kSelfKeyingCamera = corvix_uuid::Parse("4D8A1B18-1868-4893-9692-8ABBB161649D");

// Luminance weights of the saturation matrix.
constexpr float kWeightRed = 0.3086f, kWeightGreen = 0.6094f, kWeightBlue = 0.082f;

// Video levels 16..235 to 0..1: a gain, then a contrast stretch about mid-grey.
void ExpandVideoRange(Matrix4& range)
{
    Matrix4 step;
    Matrix4Multiply(&range, &range, Matrix4Scaling(&step, 1.0159363f, 1.0159363f, 1.0159363f));
    Matrix4Multiply(&range, &range, Matrix4Translation(&step, -0.5f, -0.5f, -0.5f));
    Matrix4Multiply(&range, &range, Matrix4Scaling(&step, 1.1461188f, 1.1461188f, 1.1461188f));
    Matrix4Multiply(&range, &range, Matrix4Translation(&step, 0.5f, 0.5f, 0.5f));
}

float Factor(float value, float positiveGain) { return 1 + (value < 0 ? value : positiveGain * value); }

const wchar_t* MaskShader(int32_t mode)
{
    switch (mode) {
    case 4: return L"{shader_maskedgescenebitmap_showmask}";
    case 3: return L"{shader_maskedgebitmap_showmask}";
    case 2: return L"{shader_maskedgescenebitmap}";
    default: return L"{shader_maskedgebitmap}";
    }
}

bool HasNode(IGraphBuilderEngine* graph, const wchar_t* name, ComPtr<IUnknown>& node)
{
    return graph && SUCCEEDED(graph->GetNode(BStr(name), node.Put())) && node;
}

// The auxiliary item that shows one resource file of an effect: the one of the
// last build, or a new one bound to the item's scene.
HRESULT AuxiliaryItemFor(CVideoItem& item, const std::map<CString, ComPtr<CVideoItem>>& usedNow, const CString& file,
                         ComPtr<CVideoItem>& aux)
{
    using AuxItems = std::map<CString, ComPtr<CVideoItem>>;
    for (const AuxItems* items : {&usedNow, static_cast<const AuxItems*>(&item.m_effectAuxItems)}) {
        const auto found = items->find(file);
        if (found != items->end()) {
            aux = found->second;
            return S_OK;
        }
    }
    RETURN_IF_FAILED(CreateVideoItem(aux));
    RETURN_HR_IF(E_UNEXPECTED, !aux || !aux->m_source);
    aux->BindOwnerFromSource(item.m_scene);
    // Connected so that its engine object exists for the effect to read; a file
    // that does not open leaves the effect without it, not the item undrawn.
    aux->SetSourceMoniker(file, kSourceMediaFile);
    return S_OK;
}

} // namespace

void AppendRegister(CString& text, int index, const float values[4])
{
    text.AppendFormat(L"%d,%.9e,%.9e,%.9e,%.9e|", index, values[0], values[1], values[2], values[3]);
}

void RemoveFinalBar(CString& text)
{
    if (!text.IsEmpty() && text[text.GetLength() - 1] == L'|') text.Delete(text.GetLength() - 1);
}

HRESULT GetEngineObjectRect(float rect[4], IRenderEngineObject* object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    static const wchar_t* const kNames[4] = {L"fx", L"fy", L"fu", L"fv"};
    for (int i = 0; i < 4; ++i) {
        BStr value;
        RETURN_IF_FAILED(object->GetParameter(BStr(kNames[i]), value.Put()));
        rect[i] = static_cast<float>(wcstod(value.Get() ? value.Get() : L"", nullptr));
    }
    return S_OK;
}

int32_t CVideoItem::GetAnimatedAlpha()
{
    return AnimatedValue(m_alphaAn, kTransitionPresetValues, GetPresetAlpha(), m_fromState.m_alpha);
}

void CVideoItem::UpdateColorMatrices()
{
    const float b = static_cast<float>(GetAnimatedBrightness()) / 100;
    const float c = static_cast<float>(GetAnimatedContrast()) / 100;
    const float s = static_cast<float>(GetAnimatedSaturation()) / 100;
    const float fb = Factor(b, 4), fc = Factor(c, 5), fs = Factor(s, 5);
    int32_t hue = GetAnimatedHue();
    if (hue < 0) hue += 360;

    Matrix4 brightness, contrast, saturation, hueTurn, step;
    Matrix4Scaling(&brightness, fb, fb, fb);
    Matrix4Translation(&contrast, -0.5f, -0.5f, -0.5f);
    Matrix4Multiply(&contrast, &contrast, Matrix4Scaling(&step, fc, fc, fc));
    Matrix4Multiply(&contrast, &contrast, Matrix4Translation(&step, 0.5f, 0.5f, 0.5f));
    const float weights[3] = {kWeightRed, kWeightGreen, kWeightBlue};
    Matrix4Scaling(&saturation, 1, 1, 1);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            saturation.At(row, column) = (1 - fs) * weights[row] + (row == column ? fs : 0);
    const Vector3 grey{1, 1, 1};
    Matrix4RotationAxis(&hueTurn, &grey, static_cast<float>(hue) * (std::numbers::pi_v<float> / 180));

    Matrix4 range;
    Matrix4Scaling(&range, 1, 1, 1);
    if (m_source && m_source->m_limitedRangeVideo) ExpandVideoRange(range);
    if (m_ccDynamicRange) ExpandVideoRange(range);

    Matrix4Multiply(&m_colorMatrix, &range, &brightness);
    Matrix4Multiply(&m_colorMatrix, &m_colorMatrix, &contrast);
    Matrix4Multiply(&m_colorMatrix, &m_colorMatrix, &saturation);
    Matrix4Multiply(&m_colorMatrix, &m_colorMatrix, &hueTurn);
}

bool CameraRemovesBackground(CVideoItem& item)
{
    CVideoSource* source = item.m_source.Get();
    if (!source) return false;
    IGraphBuilderEngine* graph = source->GetRunningGraph();
    ComPtr<IUnknown> node;
    if (HasNode(graph, L"Effect:TriDefSmartCam", node)) return true;
    if (source->m_type != kSourceDevice || !HasNode(graph, L"Live:VideoSource", node)) return false;
    ComPtr<IPersist> persist;
    CLSID classId{};
    return SUCCEEDED(node->QueryInterface(IID_IPersist, persist.PutVoid())) &&
           SUCCEEDED(persist->GetClassID(&classId)) && classId == kSelfKeyingCamera;
}

ColorKeyShader MakeColorKeyShader(CVideoItem& item, int alpha, bool cameraKeys)
{
    float registers[6][4] = {};
    for (int k = 0; k < 3; ++k)
        for (int row = 0; row < 4; ++row) registers[k][row] = item.m_colorMatrix.At(row, k);
    registers[3][3] = static_cast<float>(alpha) / 255;
    const bool limited = item.m_source && item.m_source->m_limitedRangeVideo;
    const bool corrected = item.GetAnimatedBrightness() || item.GetAnimatedContrast() || item.GetAnimatedHue() ||
                           item.GetAnimatedSaturation() || alpha != 255 || limited || item.m_ccDynamicRange;

    ColorKeyShader shader;
    const wchar_t* kind = L"nokey";
    if (item.m_keyChromaKey && !cameraKeys) {
        shader.keyed = true;
        if (item.m_keyChromaKeyType == 2) {
            kind = L"chromargbkey";
            if (item.m_keyChromaRgbPrimary >= 0 && item.m_keyChromaRgbPrimary <= 2)
                registers[4][item.m_keyChromaRgbPrimary] = 1;
            registers[4][3] = static_cast<float>(item.m_keyChromaRgbThresh) / 255;
            registers[5][0] = static_cast<float>(item.m_keyChromaRgbBalance) / 255;
        } else if (item.m_keyChromaKeyType == 1) {
            kind = L"colorkey";
            const uint32_t rgb = static_cast<uint32_t>(item.m_keyColorRgb);
            for (int i = 0; i < 3; ++i) registers[4][i] = static_cast<float>((rgb >> (8 * i)) & 0xFF) / 255;
            registers[4][3] = static_cast<float>(item.m_keyColorRang) / 255;
            registers[5][3] = static_cast<float>(item.m_keyColorRangA) / 255;
        } else {
            kind = L"chromakey";
            const float h = static_cast<float>(item.m_keyChromaHue < 0 ? item.m_keyChromaHue + 360 : item.m_keyChromaHue) / 360;
            const float r = static_cast<float>(item.m_keyChromaRang) / 255 * 0.5f;
            const float d = h - r;
            registers[4][0] = d < 0 ? d + 1 : d;
            registers[4][1] = d < 0 ? h + r + 1 : h + r;
            registers[4][2] = static_cast<float>(item.m_keyChromaBr) / 255;
            registers[4][3] = 1;
            registers[5][0] = static_cast<float>(item.m_keyChromaSat) / 255;
            registers[5][3] = static_cast<float>(item.m_keyChromaRangA) / 255;
        }
    }
    shader.shaderId.Format(L"{ccshader_%s%s}", kind, corrected ? L"cc" : L"nocc");
    for (int k = 0; k < 6; ++k) AppendRegister(shader.registers, k, registers[k]);
    RemoveFinalBar(shader.registers);
    return shader;
}

CString MakePanoramaRegisters(const CVideoItem& item)
{
    return FormatString(L"0,%.10f,%.10f,%.10f,0", item.m_panConfig[0], item.m_panConfig[1], item.m_panConfig[2]);
}

CString MakeMaskRegisters(CVideoItem& item)
{
    IRenderEngineObject* mask =
        item.m_maskItem && item.m_maskItem->m_source ? item.m_maskItem->m_source->GetShownObject() : nullptr;
    float part[4] = {};
    if (!mask || FAILED(GetEngineObjectRect(part, mask))) return CString();
    const SIZE output = item.GetMixerSize();
    return FormatString(L"0,%.10f,%.10f,%.10f,%.10f|1,%d,%d,0,0", part[0], part[1], part[2], part[3], int(output.cx),
                        int(output.cy));
}

void CVideoItem::BuildRegisterTexts()
{
    const int32_t alpha = GetVisibleRef() ? GetPresetAlpha() : 0;
    const float(&crop)[4] = GetCropRef();
    const float(&t)[2][4] = m_itemTransitionRegisters;
    m_ownRegisters.Format(L"0,%.9e,%.9e,%.9e,%.9e|1,%.9e,%.9e,%.9e,%.9e|2,0,0,0,%.9e|3,%.9e,%.9e,%.9e,%.9e", t[0][0],
                          t[0][1], t[0][2], t[0][3], t[1][0], t[1][1], t[1][2], t[1][3], static_cast<float>(alpha) / 255,
                          crop[0], crop[1], crop[2], crop[3]);

    const auto passAt = [this](int32_t index) -> ShaderEntry* {
        return index >= 0 && size_t(index) < m_shaderPasses.size() ? &m_shaderPasses[size_t(index)] : nullptr;
    };
    if (m_effectPassIndex >= 0) {
        size_t index = size_t(m_effectPassIndex);
        for (const CVideoItemEffectPlace& effect : m_effects.m_effects) {
            if (index >= m_shaderPasses.size()) break;
            m_shaderPasses[index++].registers = effect.m_cfg;
        }
    }
    if (ShaderEntry* pass = passAt(m_panoramaPassIndex)) pass->registers = MakePanoramaRegisters(*this);
    if (ShaderEntry* pass = passAt(m_edgeEffectPassIndex)) pass->registers = m_edgeEffectCfg;
    if (ShaderEntry* pass = passAt(m_maskPassIndex)) pass->registers = MakeMaskRegisters(*this);

    m_postProcessRegisters = m_ownRegisters + L";";
    for (size_t i = 1; i + 1 < m_shaderPasses.size(); ++i) {
        m_postProcessRegisters += m_shaderPasses[i].registers;
        m_postProcessRegisters += L";";
    }
}

HRESULT AssembleShaderPasses(CVideoItem& item, const ColorKeyShader& colorKey, bool invisible)
{
    std::vector<ShaderEntry>& passes = item.m_shaderPasses;
    passes.clear();
    item.m_effectPassIndex = item.m_panoramaPassIndex = item.m_edgeEffectPassIndex = item.m_maskPassIndex = -1;
    const auto add = [&passes](const wchar_t* shader, const wchar_t* registers, const wchar_t* resources) {
        passes.push_back(MakeShaderEntry(shader, registers, resources));
        return int32_t(passes.size() - 1);
    };

    if (colorKey.shaderId != L"{ccshader_nokeynocc}") add(colorKey.shaderId, colorKey.registers, nullptr);
    if (item.m_keyAntialiasing && colorKey.keyed) {
        CCorvixMavrenDlg* owner = item.GetOwnerWindow();
        const bool strong = item.m_keyAntialiasing != 1 && owner && CCorvixMavrenDlg::kAllowStrongKeySmoothing;
        add(strong ? L"internal:alphasmoothing5" : L"internal:alphasmoothing3", nullptr, nullptr);
    }

    std::map<CString, ComPtr<CVideoItem>> usedAuxItems;
    for (const CVideoItemEffectPlace& effect : item.m_effects.m_effects) {
        CString resources;
        bool first = true;
        for (const CVideoItemEffectPlaceResource& resource : effect.m_resources) {
            ComPtr<CVideoItem> aux;
            RETURN_IF_FAILED(AuxiliaryItemFor(item, usedAuxItems, resource.m_file, aux));
            if (!first) resources += L",";
            first = false;
            resources += aux->m_source->GetShownObjectId();
            usedAuxItems[resource.m_file] = aux;
        }
        const int32_t index = add(FormatString(L"{pixshader-effect-%s}", effect.m_id), effect.m_cfg, resources);
        if (item.m_effectPassIndex < 0) item.m_effectPassIndex = index;
    }
    if (item.m_pan) item.m_panoramaPassIndex = add(L"{shader_panorama}", MakePanoramaRegisters(item), nullptr);
    if (!item.m_edgeEffectId.IsEmpty())
        item.m_edgeEffectPassIndex =
            add(FormatString(L"{pixshader-edgeeffect-%s}", item.m_edgeEffectId), item.m_edgeEffectCfg, nullptr);
    if (item.m_itemTransitionRunning)
        add(FormatString(L"{pixshader-transition-%s}", item.m_transitionId), nullptr, nullptr);
    if (item.m_edgeEffectMaskMode && item.m_maskItem && item.m_maskItem->m_source) {
        int32_t mode = item.m_edgeEffectMaskMode;
        if ((mode == 3 || mode == 4) && invisible && !item.m_itemTransitionRunning) mode -= 2;
        item.m_maskPassIndex =
            add(MaskShader(mode), MakeMaskRegisters(item), item.m_maskItem->m_source->GetShownObjectId());
    }

    item.BuildRegisterTexts();
    if (passes.empty()) add(colorKey.shaderId, colorKey.registers, nullptr);
    // Auxiliary items no effect uses any more are released with the old map.
    item.m_effectAuxItems.swap(usedAuxItems);
    return S_OK;
}
