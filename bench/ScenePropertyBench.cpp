// The scene and view properties through the control surface: a scene's document
// read ("sceneconfig:0" of 40 items) against a raw MSXML parse and serialisation
// of the same text; the same document written back, per item, at 10, 40 and 200
// items against the same raw work; and a view's viewport read against reading
// the two members and one swprintf of "%d,%d".
#include <cstdio>
#include <cwchar>

#include "BenchHarness.h"
#include "core/XmlDom.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kReads = 50;
constexpr int kViewportReads = 20000;

// Scene 0 with 'count' loaded file items of their own sources.
void FillScene(CCorvixMavrenDlg& dlg, int count)
{
    CVideoPlaceConfig& scene = *dlg.m_scenes.m_scenes.front();
    scene.RemoveAllItems();
    for (int n = 0; n < count; ++n) {
        ComPtr<CVideoItem> item;
        scene.AddItem(ItemAddParams(), FormatString(L"C:\\clips\\clip%d.mp4", n), nullptr, kSourceMediaFile, &item);
        if (item) item->ReloadSource(false);
    }
}

// The raw work on the same text: parse it and serialise it again.
double RawParseAndSerialise(const CString& xml, int times)
{
    return BestSeconds([&] {
        for (int i = 0; i < times; ++i) {
            ComPtr<IXMLDOMDocument> document;
            bool parsed = false;
            CreateDomDocument(kClsidDomDocument30, document);
            LoadDomText(document.Get(), xml, parsed);
            BStr text;
            document->get_xml(text.Put());
        }
    });
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-scenes");
        dlg.NewPresentation();
        int failures = 0;

        FillScene(dlg, 40);
        CString xml;
        failures += FAILED(dlg.AccessProperty(L"sceneconfig:0", xml, 1, 255));
        const double read = BestSeconds([&] {
            for (int i = 0; i < kReads; ++i) {
                CString value;
                failures += FAILED(dlg.AccessProperty(L"sceneconfig:0", value, 1, 255));
            }
        });
        ReportFigure("sceneconfig_get_40", read / kReads * 1e6, "us", read / RawParseAndSerialise(xml, kReads));

        for (const int count : {10, 40, 200}) {
            FillScene(dlg, count);
            CString text;
            failures += FAILED(dlg.AccessProperty(L"sceneconfig:0", text, 1, 255));
            const int writes = 1000 / count;
            const double write = BestSeconds([&] {
                for (int i = 0; i < writes; ++i) {
                    CString value(text);
                    failures += FAILED(dlg.AccessProperty(L"sceneconfig:0", value, 0, 255));
                }
            });
            char name[40];
            std::snprintf(name, sizeof name, "sceneconfig_set_%d_per_item", count);
            ReportFigure(name, write / writes / count * 1e6, "us", write / RawParseAndSerialise(text, writes));
        }

        CCorvixMavrenView& view = *dlg.m_views[1];
        view.m_viewportSize = SIZE{1280, 720};
        const double viewport = BestSeconds([&] {
            CString value;
            for (int i = 0; i < kViewportReads; ++i) failures += FAILED(dlg.AccessProperty(L"viewport:1", value, 1, 0));
        });
        const double members = BestSeconds([&] {
            wchar_t text[32];
            for (int i = 0; i < kViewportReads; ++i) {
                const CCorvixMavrenView* volatile shown = dlg.m_views[1].Get();
                std::swprintf(text, 32, L"%d,%d", int(shown->m_viewportSize.cx), int(shown->m_viewportSize.cy));
            }
        });
        ReportFigure("viewport_get", viewport / kViewportReads * 1e6, "us", viewport / members);
        if (failures) std::printf("%d property calls failed\n", failures);
    }
    CoUninitialize();
    return 0;
}
