// The engine object texts of a view: its workspace, watermark workspace and
// remixes. The selection marks, guides, transition shader and noise objects,
// the advertisement item and the watermark placement join them as they come.
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/HResult.h"
#include "views/VideoDlg.h"

CString GetItemObjectText(const CVideoItem& item)
{
    return item.m_objectXml + item.m_objectXmlUnaligned + item.m_outlineXml;
}

CString CVideoDlg::SceneContentXml() const
{
    CString content;
    if (const CVideoPlaceConfig* scene = m_view.m_currentScene.Get())
        for (const ComPtr<CVideoItem>& item : scene->m_items)
            if (item) content += item->m_objectXml;
    return content;
}

CString CVideoDlg::BuildWatermarkItemXml(int, int)
{
    // The output watermark is placed by the workspace upkeep; none is drawn yet.
    return CString();
}

HRESULT CVideoDlg::BuildWorkspaceXml(CString& object, CString& parameters, int compression, int bitCount)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    CString render;
    if (m_hWnd && m_view.m_displayed) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        render.Format(L"\t<render left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\" hwnd=\"%I64d\" mode=\"%d\" />\r\n",
                      int(client.left), int(client.top), int(client.right), int(client.bottom),
                      int64_t(reinterpret_cast<intptr_t>(m_hWnd)), int(m_view.m_renderMode));
    }
    const CString lines = FormatString(
        L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"%d\" biBitCount=\"%d\" />\r\n"
        L"\t<params composition=\"%d\" msaasample=\"%d\" msaaquality=\"%d\" mlaa=\"%s\" mipmaps=\"%d\" />\r\n",
        int(owner->m_settings.m_renderWidth), int(owner->m_settings.m_renderHeight), compression, bitCount,
        m_view.m_composition ? 1 : 0, int(owner->m_msaaSamples), int(owner->m_msaaQuality), owner->m_mlaa,
        m_view.m_mipmaps ? 1 : 0);
    object = FormatString(L"<object id=\"workspace-%u\" type=\"scene\">\r\n%s%s%s</object>", unsigned(m_view.m_index),
                          render, SceneContentXml(), lines);
    parameters = lines + render;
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
    parameters = FormatString(L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"%d\" "
                              L"biBitCount=\"%d\" ConvMethod=\"%u\" argb=\"0\" premul=\"1\" />\r\n"
                              L"\t<params mipmaps=\"1\" />\r\n",
                              width, height, compression, bitCount, unsigned(m_watermarkFormat.conversion));
    const unsigned index = unsigned(m_view.m_index);
    object = FormatString(L"<object id=\"workspace_wm-%u\" type=\"scene\">\r\n%s\t<object id=\"workspace-%u\" pos=\"9\" "
                          L"color=\"4294967295\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t</object>\r\n"
                          L"%s</object>",
                          index, parameters, index, overlay);
    return S_OK;
}

HRESULT CVideoDlg::BuildRemixXml(CString& object, const CViewRemixes::Remix& remix, CString& parameters)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    CString content = SceneContentXml();
    if (m_view.m_adOverlay) content += GetItemObjectText(*m_view.m_adOverlay);
    content += BuildWatermarkItemXml(int(remix.width), int(remix.height));
    parameters = FormatString(
        L"\t<bitmapinfoheader biWidth=\"%u\" biHeight=\"%u\" biCompression=\"%u\" biBitCount=\"%d\" "
        L"ConvMethod=\"%u\" />\r\n"
        L"\t<params composition=\"%d\" msaasample=\"%d\" msaaquality=\"%d\" mlaa=\"%s\" mipmaps=\"%d\" />\r\n",
        remix.width, remix.height, remix.colorCode, 0, unsigned(m_watermarkFormat.conversion),
        m_view.m_composition ? 1 : 0, int(owner->m_msaaSamples), int(owner->m_msaaQuality), owner->m_mlaa,
        m_view.m_mipmaps ? 1 : 0);
    object = FormatString(L"<object id=\"%s\" type=\"scene\">\r\n%s%s</object>", remix.id, content, parameters);
    return S_OK;
}
