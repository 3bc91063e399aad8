// An item's change reaching its render duplicate (the duplicate's sink takes the
// item's engine object XML, makes its first object cover the duplicate and sets
// it as "objects"), 1,000 times, against a raw MSXML parse and serialisation of
// that XML. The engine is a do-nothing object, so that only our own work is timed.
#include <objbase.h>

#include <algorithm>

#include "BenchHarness.h"
#include "NullRenderEngine.h"
#include "RawXml.h"
#include "RenderedItem.h"
#include "app/DuplicationCtx.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

constexpr int kChanges = 1000;

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg;
        dlg.m_renderEngine.Attach(new CNullEngine);
        // Its colour-correction shader included.
        const ComPtr<CVideoItem> item = AddRenderedItem(dlg, {0xbe0c0002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}});
        CVideoPlaceConfig& scene = **dlg.m_scenes.m_scenes.begin();

        CString description;
        FormatGuid(description, item->m_id);
        description = L"dupvideoitem:" + description + L",1280,720&mipmap:1";
        ComPtr<CDuplicationCtx> duplicate;
        ComPtr<IVideoItemDuplicationCB> sink;
        if (FAILED(CreateRenderDuplicate(&dlg, duplicate, description)) ||
            FAILED(duplicate->QueryInterface(__uuidof(IVideoItemDuplicationCB), sink.PutVoid())))
            return 1;
        const BStr xml(item->m_objectXml);
        if (sink->OnItemDuplicated(xml, nullptr) != S_OK) return 1;

        // Rounds of both in turn, so that the load of a shared machine weighs on each alike.
        double build = 1e300, raw = 1e300;
        for (int round = 0; round < 9; ++round) {
            build = std::min(build, BestSeconds([&] {
                for (int i = 0; i < kChanges; ++i) sink->OnItemDuplicated(xml, nullptr);
            }, 1));
            raw = std::min(raw, BestSeconds([&] {
                for (int i = 0; i < kChanges; ++i) RawParseAndSerialise(item->m_objectXml);
            }, 1));
        }
        ReportFigure("duplicate_item_object_xml_1k", build * 1e3, "ms", build / raw);

        sink.Reset();
        duplicate.Reset();
        scene.m_items.clear();
    }
    CoUninitialize();
    return 0;
}
