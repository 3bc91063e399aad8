// The capture-graph document of a live USB camera (delay chain, clock sync, an
// audio device), built 1,000 times, against a raw MSXML parse and save of the
// same document.
#include <objbase.h>

#include "BenchHarness.h"
#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kDocuments = 1000;

CVideoSourcePlace UsbCamera()
{
    CVideoSourcePlace settings;
    settings.m_type = kSourceDevice;
    settings.m_item = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825&mi_00#6&2a3b4c5d&0&0000#"
                      L"{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
    settings.m_itemAudio = L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave:{5A4F1C2E-1B4D-4E2A-9C3B-2D7E6F8A9B0C}";
    settings.m_streamDelay = 5000000;
    settings.m_liveClockSync = 1;
    return settings;
}

CaptureGraphSettings StudioSettings()
{
    CaptureGraphSettings graph;
    graph.graphControl = L"<graphcontrol clock=\"1\" />";
    graph.rendererConfig = L"<config deinterlace=\"0\" />";
    graph.soundDevices[0] = L"<audio wasapi=\"default\" />";
    return graph;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const CVideoSourcePlace settings = UsbCamera();
    const CaptureGraphSettings graph = StudioSettings();
    CString xml;
    CVideoSource::BuildCaptureGraphXml(settings, xml, graph, kGraphPreferEvr, 0x10020, 1033, 1);

    const double build = BestSeconds([&] {
        CString document;
        for (int i = 0; i < kDocuments; ++i)
            CVideoSource::BuildCaptureGraphXml(settings, document, graph, kGraphPreferEvr, 0x10020, 1033, 1);
    });
    const BStr text(xml);
    const double raw = BestSeconds([&] {
        for (int i = 0; i < kDocuments; ++i) {
            ComPtr<IXMLDOMDocument> document;
            CreateDomDocument(kClsidFreeThreadedDomDocument30, document);
            VARIANT_BOOL parsed = VARIANT_FALSE;
            document->loadXML(text, &parsed);
            BStr saved;
            document->get_xml(saved.Put());
        }
    });
    ReportFigure("capture_graph_usb_camera_1k", build * 1000.0, "ms", build / raw);
    CoUninitialize();
    return 0;
}
