// The engine object texts of a view's scene objects: its workspace, the scaled
// workspace that shows it at the viewport size, the copy presented into an
// outside window, the watermark workspace and the remixes.
#include <cstdlib>

#include "core/KRXMLParser.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "model/KRRenderEngineObj2XML_render.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/ObjectXmlText.h"
#include "views/VideoDlg.h"

namespace {

constexpr wchar_t kWorkspaceParams[] =
    L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"%d\" biBitCount=\"%d\" />\r\n"
    L"\t<params composition=\"%d\" msaasample=\"%d\" msaaquality=\"%d\" mlaa=\"%s\" mipmaps=\"%d\" />\r\n";
constexpr wchar_t kRemixParams[] =
    L"\t<bitmapinfoheader biWidth=\"%u\" biHeight=\"%u\" biCompression=\"%u\" biBitCount=\"%d\" ConvMethod=\"%u\" />\r\n"
    L"\t<params composition=\"%d\" msaasample=\"%d\" msaaquality=\"%d\" mlaa=\"%s\" mipmaps=\"%d\" />\r\n";
constexpr wchar_t kWatermarkParams[] =
    L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"%d\" biBitCount=\"%d\" ConvMethod=\"%u\" "
    L"argb=\"0\" premul=\"1\" />\r\n\t<params mipmaps=\"1\" />\r\n";
constexpr wchar_t kScaledWorkspace[] =
    L"<object id=\"workspace-scaled-%u\" type=\"scene\">\r\n"
    L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"%d\" biBitCount=\"%d\" />\r\n"
    L"%s\t<object id=\"workspace-%u\" pos=\"9\" color=\"4294967295\">\r\n"
    L"\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t</object>\r\n%s</object>";
constexpr wchar_t kWorkspaceCopy[] =
    L"<object id=\"workspace_copy-%u\" type=\"scene\">\r\n"
    L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"0\" biBitCount=\"0\" />\r\n\t%s\r\n"
    L"\t<object id=\"workspace-%u\" pos=\"9\" minfilter=\"%d\" magfilter=\"%d\" color=\"%u\">\r\n"
    L"\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t</object>\r\n"
    L"\t<params msaasample=\"%d\" msaaquality=\"%d\" />\r\n</object>";
constexpr wchar_t kWatermarkWorkspace[] =
    L"<object id=\"workspace_wm-%u\" type=\"scene\">\r\n%s\t<object id=\"workspace-%u\" pos=\"9\" "
    L"color=\"4294967295\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t</object>\r\n%s</object>";

// "mlaa" is free text from the settings: a quote or '<' in it would break every
// workspace and remix text, so it goes in escaped.
CString MlaaAttribute(const CCorvixMavrenDlg& owner)
{
    CString escaped;
    AppendAttributeText(escaped, owner.m_mlaa);
    return escaped;
}

int IntAttribute(CKRXMLParser2& xml, const wchar_t* name, const wchar_t* fallback)
{
    return _wtoi(xml.GetAttributeValue(name, fallback));
}

} // namespace

CString GetItemObjectText(const CVideoItem& item)
{
    return item.m_objectXml + item.m_objectXmlUnaligned + item.m_outlineXml;
}

void CVideoDlg::AppendSceneItemsXml(CString& content) const
{
    if (const CVideoPlaceConfig* scene = m_view.m_currentScene.Get())
        for (const ComPtr<CVideoItem>& item : scene->m_items)
            if (item) content += item->m_objectXml;
}

void CVideoDlg::AppendEffectsXml(CString& content) const
{
    content += m_transition.m_shaderXml;
    content += m_noiseXml;
}

CString CVideoDlg::RenderLineXml() const
{
    CString render;
    if (!m_hWnd || !m_view.m_displayed) return render;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    render.Format(L"\t<render left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\" hwnd=\"%I64d\" mode=\"%d\" />\r\n",
                  int(client.left), int(client.top), int(client.right), int(client.bottom),
                  int64_t(reinterpret_cast<intptr_t>(m_hWnd)), int(m_view.m_renderMode));
    return render;
}

HRESULT CVideoDlg::BuildWorkspaceXml(CString& object, CString& parameters, int compression, int bitCount)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    const SIZE output = owner->m_settings.RenderSize();
    // With a scaled workspace this one renders off screen and the marks go there.
    const bool marked = !m_objects.scaledWorkspace;
    const CString render = marked ? RenderLineXml() : CString();
    const CString lines = FormatString(kWorkspaceParams, int(output.cx), int(output.cy), compression, bitCount,
                                       m_view.m_composition ? 1 : 0, int(owner->m_msaaSamples),
                                       int(owner->m_msaaQuality), MlaaAttribute(*owner), m_view.m_mipmaps ? 1 : 0);
    object.Format(L"<object id=\"workspace-%u\" type=\"scene\">\r\n", unsigned(m_view.m_index));
    object += render;
    if (m_view.m_currentScene) {
        AppendSceneItemsXml(object);
        if (marked) BuildSelectionObjectsXml(object, output);
    }
    AppendEffectsXml(object);
    if (marked) BuildGuideObjectsXml(object);
    object += lines;
    object += L"</object>";
    parameters = lines + render;
    return S_OK;
}

HRESULT CVideoDlg::BuildScaledWorkspaceXml(CString& object)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_view.m_owner);
    const SIZE viewport = m_view.m_viewportSize;
    CString overlay;
    BuildSelectionObjectsXml(overlay, viewport);
    BuildGuideObjectsXml(overlay);
    const unsigned index = unsigned(m_view.m_index);
    object.Format(kScaledWorkspace, index, int(viewport.cx), int(viewport.cy), 0, 32, RenderLineXml(), index, overlay);
    return S_OK;
}

HRESULT CVideoDlg::BuildWorkspaceCopyXml(CString& object)
{
    object.Empty();
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    if (m_preview.IsEmpty()) return S_OK;
    CXMLSerializeContext preview(1, 0);
    CKRRenderEngineObj2XML_render target;
    if (!preview.Load(m_preview, false) || !preview.Child(L"render").ExchangeObject(target)) return S_OK;

    CKRXMLParser2 config;
    const bool configured = !m_previewConfig.IsEmpty() && SUCCEEDED(config.LoadXml(m_previewConfig));
    const auto setting = [&](const wchar_t* name, const wchar_t* fallback) {
        return configured ? IntAttribute(config, name, fallback) : _wtoi(fallback);
    };
    const int samples = setting(L"msaasample", L"1"), quality = setting(L"msaaquality", L"0");
    const int targetSize = setting(L"targetsize", L"0");
    m_view.m_mipmaps = setting(L"mipmaps", L"0");
    if (!target.m_hwnd) return S_OK;

    const SIZE window{target.m_rect.right - target.m_rect.left, target.m_rect.bottom - target.m_rect.top};
    const SIZE bitmap = targetSize ? window : owner->m_settings.RenderSize();
    const int filter = window.cx == bitmap.cx && window.cy == bitmap.cy ? 1 : 2;
    const unsigned index = unsigned(m_view.m_index);
    object.Format(kWorkspaceCopy, index, int(bitmap.cx), int(bitmap.cy), m_preview, index, filter, filter,
                  4294967295u, samples, quality);
    return S_OK;
}

HRESULT CVideoDlg::BuildWatermarkWorkspaceXml(CString& object, CString& parameters, int compression, int bitCount)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    const int width = int(owner->m_settings.m_renderWidth), height = int(owner->m_settings.m_renderHeight);
    CString overlay;
    if (m_view.m_adOverlay) overlay = GetItemObjectText(*m_view.m_adOverlay);
    overlay += BuildWatermarkItemXml(width, height);
    parameters = FormatString(kWatermarkParams, width, height, compression, bitCount,
                              unsigned(m_watermarkFormat.conversion));
    const unsigned index = unsigned(m_view.m_index);
    object.Format(kWatermarkWorkspace, index, parameters, index, overlay);
    return S_OK;
}

HRESULT CVideoDlg::BuildRemixXml(CString& object, const CViewRemixes::Remix& remix, CString& parameters)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    parameters = FormatString(kRemixParams, remix.width, remix.height, remix.colorCode, 0,
                              unsigned(m_watermarkFormat.conversion), m_view.m_composition ? 1 : 0,
                              int(owner->m_msaaSamples), int(owner->m_msaaQuality), MlaaAttribute(*owner),
                              m_view.m_mipmaps ? 1 : 0);
    object.Format(L"<object id=\"%s\" type=\"scene\">\r\n", remix.id);
    AppendSceneItemsXml(object);
    AppendEffectsXml(object);
    if (m_view.m_adOverlay) object += GetItemObjectText(*m_view.m_adOverlay);
    object += BuildWatermarkItemXml(int(remix.width), int(remix.height));
    object += parameters;
    object += L"</object>";
    return S_OK;
}
