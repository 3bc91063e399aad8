// The main window's single virtual-camera graph: the first view's mixer picture,
// through the watermark filter, into the split-process writer of the window's
// virtual-camera channel.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/CorvixMavrenWatermark.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

constexpr wchar_t kWatermarkGraph[] =
    L"<configure>\n\t<source type=\"graphsplitter\" />\n\t<target type=\"file\" filetype=\"KRSplitProc\" />\n%s"
    L"\t<audiostream native=\"1\">\n\t\t<params copysample=\"1\" />\n\t</audiostream>\n"
    L"\t<params>\n\t\t<event />\n\t</params>\n</configure>";
constexpr wchar_t kWatermarkVideoStream[] =
    L"\t<videostream native=\"1\">\n\t\t<params copysample=\"0\" />\n\t</videostream>\n";

} // namespace

HRESULT CCorvixMavrenDlg::BuildVCamWatermarkGraph()
{
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(FormatString(kWatermarkGraph, kWatermarkVideoStream)));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\window",
                                           FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(GetSafeHwnd())))));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\message", L"1044"));
    RETURN_IF_FAILED(document.SetAttribute(L"target\\file", m_channelName));
    CString text;
    RETURN_IF_FAILED(document.GetXml(text));

    ComPtr<IGraphBuilderEngine>& graph = m_outputs.vcamGraph;
    RETURN_IF_FAILED(graph.CreateInstance(CLSID_GraphBuilderEngine));
    IUnknown* mixer = !m_views.empty() && m_views[0] ? m_views[0]->m_video.m_objects.watermarkWorkspace.Get() : nullptr;
    RETURN_IF_FAILED(graph->BindNode(BStr(L"Splitter:Source"), mixer));
    ComPtr<IBaseFilter> watermark;
    RETURN_HR_IF(E_FAIL, FAILED(CCorvixMavrenWatermark::Create(watermark)));
    RETURN_IF_FAILED(graph->BindNode(BStr(FormatString(L"EffectUnk:%s", L"CorvixMavrenWatermark")), watermark.Get()));
    RETURN_IF_FAILED(graph->Configure(BStr(text)));
    graph->SetParameter(BStr(L"state\\state"), BStr(L"running"));
    graph->SetIntParameter(BStr(L"effect\\CorvixMavrenWatermark\\enable"), m_options.outputWatermark ? 1 : 0);
    return S_OK;
}
