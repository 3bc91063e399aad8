// Loading and saving a presentation of 50 scenes of 40 items with 20 remembered
// cameras through the main window, 20 of whose devices run as preloaded entries,
// against a plain MSXML parse and save of the same document.
#include <objbase.h>

#include "BenchHarness.h"
#include "core/XmlDom.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/Variant.h"

namespace {

constexpr int kScenes = 50;
constexpr int kItemsPerScene = 40;
constexpr int kCameras = 20;

CString CameraId(int camera) { return FormatString(L"obj-moniker-@device:pnp:\\\\?\\usb#cam%02d", camera); }

// The running devices a load settles against the remembered cameras.
void AddPreloadedCameras(CCorvixMavrenDlg& dlg)
{
    for (int camera = 0; camera < kCameras; ++camera) dlg.m_preloadedSources[CameraId(camera)].m_kind = L"moniker";
}

// Cameras repeat across scenes in changing letter case, clips share source ids,
// and some item ids repeat: every merge rule has work to do.
CString GeneratedPresentation()
{
    CString xml = L"<configuration cur=\"0\">", item;
    for (int s = 0; s < kScenes; ++s) {
        item.Format(L"<placement name=\"Scene %d\">", s + 1);
        xml += item;
        for (int i = 0; i < kItemsPerScene; ++i) {
            const int n = s * kItemsPerScene + i;
            if (i % 4 == 0)
                item.Format(L"<item id=\"{17E40000-0000-0000-0000-%012X}\" type=\"2\" item=\"%s#vid_%04x\"/>", n % 1500,
                            s % 2 ? L"@DEVICE:PNP:\\\\?\\USB" : L"@device:pnp:\\\\?\\usb", i);
            else
                item.Format(L"<item id=\"{17E40000-0000-0000-0000-%012X}\" srcid=\"{50C00000-0000-0000-0000-%012X}\" type=\"1\" "
                            L"item=\"clips\\clip%d.mp4\" pos_left=\"0.25\" alpha=\"200\"/>",
                            n, n % 300, n % 300);
            xml += item;
        }
        xml += L"</placement>";
    }
    xml += L"<global>";
    for (int camera = 0; camera < kCameras; ++camera) {
        item.Format(L"<camera id=\"%s\" width=\"1280\" height=\"720\" frametime=\"333333\" xbarroute1=\"1,,2\" "
                    L"camctrl=\"0,5,1;1,0,2\"/>",
                    CameraId(camera));
        xml += item;
    }
    return xml + L"</global></configuration>";
}

ComPtr<IXMLDOMDocument> RawParse(const CString& path)
{
    ComPtr<IXMLDOMDocument> document;
    CreateDomDocument(kClsidDomDocument30, document);
    VARIANT_BOOL parsed = VARIANT_FALSE;
    document->load(Variant(path), &parsed);
    return document;
}

CString TempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return CString(folder) + name;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const CString stored = TempPath(L"corvix-bench-presentation.MPres");
    const CString written = TempPath(L"corvix-bench-presentation-out.MPres");
    const CString raw = TempPath(L"corvix-bench-presentation-raw.MPres");
    {
        // The document as the program writes it, every attribute of every item included.
        CCorvixMavrenDlg dlg;
        dlg.ReadPresentation(GeneratedPresentation());
        dlg.WritePresentation(stored);
    }
    CCorvixMavrenDlg dlg;
    const double read = BestSeconds([&] {
        AddPreloadedCameras(dlg);
        dlg.LoadPresentation(stored);
    });
    const double parse = BestSeconds([&] { RawParse(stored); });
    const double write = BestSeconds([&] { dlg.SavePresentation(written); });
    ComPtr<IXMLDOMDocument> document = RawParse(stored);
    const double save = BestSeconds([&] { document->save(Variant(raw)); });
    ReportFigure("presentation_read_50x40", read * 1000.0, "ms", read / parse);
    // Writing builds every node through the binding, the plain save only serialises
    // a finished DOM; the round trip sets both against parse plus save.
    ReportFigure("presentation_write_50x40", write * 1000.0, "ms", write / save);
    ReportFigure("presentation_read_write_50x40", (read + write) * 1000.0, "ms", (read + write) / (parse + save));
    DeleteFileW(stored);
    DeleteFileW(written);
    DeleteFileW(raw);
    CoUninitialize();
    return 0;
}
