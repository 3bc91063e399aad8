// The playing time of a media file: the graph-builder engine opens it with three
// reader and renderer set-ups and the longest duration any of them reports wins.
#include <algorithm>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlgExternal.h"
#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"

namespace {

constexpr const wchar_t* kProbeTemplate =
    L"<configure>\r\n%s\t<source type=\"file\">\r\n\t</source>\r\n"
    L"\t<target type=\"nullrender\" video=\"1\" audio=\"1\">\r\n\t\t<video rendprior=\"VMR9\" extcopy=\"1\" />\r\n"
    L"\t\t<audio NullRenderer=\"1\" />\r\n\t</target>\r\n\t<params>\r\n\t\t<event enable=\"0\" />\r\n\t</params>\r\n"
    L"\t<videostream vih2=\"1\" native=\"1\">\r\n\t\t<params />\r\n\t</videostream>\r\n"
    L"\t<audiostream>\n\t</audiostream>\n</configure>";

// A graph of 'clsid' built from 'document'; null when its Build fails.
HRESULT BuildGraph(const CLSID& clsid, const CString& document, ComPtr<IGraphBuilderEngine>& graph)
{
    RETURN_IF_FAILED(graph.CreateInstance(clsid, nullptr, CLSCTX_ALL));
    if (FAILED(graph->Build(BStr(document)))) graph.Reset();
    return S_OK;
}

} // namespace

HRESULT CControlHtmlDlg::GetMediaDuration(const wchar_t* path, int64_t& duration)
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    CKRXMLParser2 probe;
    RETURN_IF_FAILED(probe.LoadXml(FormatString(kProbeTemplate, m_owner ? m_owner->m_graphControl : CString())));
    const CString file = FormatString(L"%s*0", path);
    RETURN_IF_FAILED(probe.SetAttribute(L"source\\videofile", file));
    RETURN_IF_FAILED(probe.SetAttribute(L"source\\audiofile", file));
    RETURN_IF_FAILED(probe.SetAttribute(L"target\\video\\hwnd",
                                        FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(m_hWnd)))));
    RETURN_IF_FAILED(probe.SetAttribute(L"target\\video\\extcopy", L"0"));
    RETURN_IF_FAILED(probe.SetAttribute(L"source\\extreader", L"1"));
    CString documentA, documentB, documentC;
    RETURN_IF_FAILED(probe.GetXml(documentA));
    RETURN_IF_FAILED(probe.SetAttribute(L"target\\video\\extcopy", L"1"));
    RETURN_IF_FAILED(probe.SetAttribute(L"source\\extreader", L"0"));
    RETURN_IF_FAILED(probe.GetXml(documentB));
    RETURN_IF_FAILED(probe.SetAttribute(L"target\\type", L"render"));
    RETURN_IF_FAILED(probe.SetAttribute(L"target\\video\\rendprior", L"EVR"));
    RETURN_IF_FAILED(probe.GetXml(documentC));

    ComPtr<IGraphBuilderEngine> graphs[3];
    RETURN_IF_FAILED(BuildGraph(CLSID_GraphBuilderEngine, documentA, graphs[0]));
    RETURN_IF_FAILED(BuildGraph(CLSID_GraphBuilderEngine, documentB, graphs[1]));
    BuildGraph(CLSID_GraphBuilderEngineFallback1, documentC, graphs[2]);  // the third set-up is optional

    bool built = false;
    for (const int index : {1, 0, 2}) {
        if (!graphs[index]) continue;
        built = true;
        LONGLONG value = 0;
        if (SUCCEEDED(graphs[index]->GetDuration(&value))) duration = std::max<int64_t>(duration, value);
    }
    return built ? S_OK : E_FAIL;
}

// ---- The page function ----

HRESULT CHtmlExternalKinds::GetVideoDuration(CControlHtmlDlg& dialog, Event& event)
{
    int64_t duration = 0;
    const HRESULT hr = dialog.GetMediaDuration(event.m_text1, duration);
    CString escaped;
    if (FAILED(PercentEscapeReply(escaped, event.m_text1))) return hr;
    dialog.AnswerStarter(event, SUCCEEDED(hr) ? FormatString(L"OnGetVideoDuration(\"%s\", %I64d);", escaped, duration)
                                              : FormatString(L"OnGetVideoDurationFailed(\"%s\");", escaped));
    return hr;
}
