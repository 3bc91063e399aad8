// One start and stop of a writer output on the stand-ins (graph builder with a
// writer node), 200 times, against building that output's graph document alone.
#include <objbase.h>

#include "BenchHarness.h"
#include "NullRenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/OutputGraphDocuments.h"
#include "platform/BStr.h"
#include "standins/StandinControl.h"

constexpr int kStarts = 200;
constexpr wchar_t kChannel[] = L"<channel name=\"rec\" file=\"C:\\out.flv\"><configuration><video bitrate=\"900\" />"
                               L"</configuration></channel>";

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        ComPtr<IStandinRegistry> registry;
        registry.CreateInstance(CLSID_StandinRegistry, nullptr, CLSCTX_INPROC_SERVER);
        if (registry) registry->ScriptNext(BStr(L"graph"), BStr(L"node:FileWriter"), BStr(L"IFileWriterControl"));
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"outputstartbench");
        dlg.m_renderEngine.Attach(new CNullEngine);
        dlg.m_settings.m_renderWidth = 1280, dlg.m_settings.m_renderHeight = 720;

        HRESULT failed = S_OK;
        const double startStop = BestSeconds([&] {
            for (int i = 0; i < kStarts; ++i) {
                if (FAILED(dlg.StartStream(kChannel))) failed = E_FAIL;
                dlg.StopStream(L"rec");
            }
            if (registry) registry->Reset();
            if (registry) registry->ScriptNext(BStr(L"graph"), BStr(L"node:FileWriter"), BStr(L"IFileWriterControl"));
        }, 5);
        CKRXMLParser2 channel;
        channel.LoadXml(kChannel);
        CChannelDescription description;
        description.Read(channel, L"", SIZE{1280, 720});
        const double document = BestSeconds([&] {
            for (int i = 0; i < kStarts; ++i) {
                CKRXMLParser2 graph;
                outputdocs::OutputGraph(description, channel, outputdocs::OutputGraphInput{}, graph);
                graph.SetAttribute(L"target\\file", L"C:\\out.flv");
                CString text;
                graph.GetXml(text);
            }
        }, 5);
        if (FAILED(failed)) return 1;
        ReportFigure("output_start_stop_writer_200", startStop * 1e3, "ms", startStop / document);
    }
    CoUninitialize();
    return 0;
}
