// Loading and saving a document of scenes full of items through the data binding,
// against a raw MSXML parse and serialisation of the same text; and the time per
// item for a small and a large document, which stays flat when no walk is quadratic.
#include <objbase.h>

#include <vector>

#include "BenchHarness.h"
#include "RawXml.h"
#include "core/XMLSerializeContext.h"
#include "core/XmlDom.h"
#include "model/RecordCollections.h"
#include "model/VideoItemPlace.h"
#include "model/VideoSourcePlace.h"
#include "platform/BStr.h"

namespace {

// Stand-ins for the scene list and the scene: only what holds the items.
struct BenchItem {
    CVideoItemPlace place;
    CVideoSourcePlace source;
    bool Serialize(CXMLSerializeContext& context) { return place.Serialize(context) && source.Serialize(context); }
};

struct BenchScene {
    std::vector<BenchItem> items;
    bool Serialize(CXMLSerializeContext& context) { return ExchangeRecordVector(items, context, L"item"); }
};

struct BenchDocument {
    std::vector<BenchScene> scenes;
    bool Serialize(CXMLSerializeContext& context) { return ExchangeRecordVector(scenes, context, L"placement"); }
};

BenchDocument MakeDocument(int scenes, int itemsPerScene)
{
    BenchDocument document;
    document.scenes.resize(size_t(scenes));
    int n = 0;
    for (BenchScene& scene : document.scenes) {
        scene.items.resize(size_t(itemsPerScene));
        for (BenchItem& item : scene.items) {
            item.place.m_position[0] = float(n % 100) / 100.0f;
            item.place.m_zOrder = n;
            item.source.m_type = 1;
            item.source.m_item.Format(L"C:\\media\\clip%d.mp4", n++);
            item.source.m_presProperties[L"note"] = L"x";
        }
    }
    return document;
}

CString SaveText(BenchDocument& document, int format)
{
    return SaveRecordXml(document, format).GetDocumentXml();
}

// The binding's walk alone: the records written into a new DOM, no text made.
void SaveDom(BenchDocument& document, int format)
{
    SaveRecordXml(document, format);
}

void LoadText(const CString& text)
{
    BenchDocument document;
    LoadRecordXml(document, text, false);
}

struct Timing {
    double load, save, saveDom, raw;
};

Timing Measure(int scenes, int itemsPerScene, int format, int repeats)
{
    BenchDocument document = MakeDocument(scenes, itemsPerScene);
    const CString text = SaveText(document, format);
    Timing timing;
    timing.load = BestSeconds([&] { LoadText(text); }, repeats);
    timing.save = BestSeconds([&] { SaveText(document, format); }, repeats);
    timing.saveDom = BestSeconds([&] { SaveDom(document, format); }, repeats);
    timing.raw = BestSeconds([&] { RawParseAndSerialise(text); }, repeats);
    return timing;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (int format : {0, 1}) {
        const Timing large = Measure(50, 50, format, 3);
        char name[64];
        snprintf(name, sizeof name, "model_load_2500_items_format%d", format);
        ReportFigure(name, large.load * 1000.0, "ms", large.load / large.raw);
        snprintf(name, sizeof name, "model_save_2500_items_format%d", format);
        ReportFigure(name, large.save * 1000.0, "ms", large.save / large.raw);
        snprintf(name, sizeof name, "model_load_save_2500_items_format%d", format);
        ReportFigure(name, (large.load + large.save) * 1000.0, "ms", (large.load + large.save) / large.raw);

        // Per item: 100 items (2 scenes of 50) against the 2,500 above. The walks of the
        // binding (load, and the save into a DOM) are timed apart from the DOM's own
        // text serialisation, whose growth the raw figure shows.
        const Timing small = Measure(2, 50, format, 9);
        const double smallPerItem = (small.load + small.saveDom) / 100.0;
        const double largePerItem = (large.load + large.saveDom) / 2500.0;
        snprintf(name, sizeof name, "model_walk_per_item_2500_vs_100_format%d", format);
        ReportFigure(name, largePerItem * 1e6, "us", largePerItem / smallPerItem);
        snprintf(name, sizeof name, "xml_raw_per_item_2500_vs_100_format%d", format);
        ReportFigure(name, large.raw / 2500.0 * 1e6, "us", (large.raw / 2500.0) / (small.raw / 100.0));
    }
    CoUninitialize();
    return 0;
}
