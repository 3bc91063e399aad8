// Render-object texts of 100 animating scene items with two effects each (so each
// runs an intermediate scene object): one frame of per-frame work (the transform,
// which rebuilds the texts, then the register update) and a full rebuild alone,
// each against formatting the same count of numbers with plain swprintf "%.9e".
// The engine is a do-nothing object here, so that only our own work is timed.
#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "BenchHarness.h"
#include "AnimatedItems.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kItems = 100;

// Numbers written with "%.9e" in a text: each has one exponent sign after an 'e'.
int CountNumbers(const CString& text)
{
    int count = 0;
    for (int i = 0; i + 1 < text.GetLength(); ++i)
        if (text[i] == L'e' && (text[i + 1] == L'+' || text[i + 1] == L'-')) ++count;
    return count;
}

// The numbers one build formats: the main object with the own registers, and the
// colour/key registers of the first pass.
int NumbersOfBuild(const CVideoItem& item)
{
    return CountNumbers(item.m_objectXml) + CountNumbers(item.m_shaderPasses.front().registers);
}

double SwprintfSeconds(int numbers)
{
    return BestSeconds([numbers] {
        wchar_t buffer[64];
        double sink = 0;
        for (int i = 0; i < numbers; ++i) {
            swprintf(buffer, 64, L"%.9e", 0.123456789 + i * 1e-3);
            sink += buffer[2];
        }
        if (sink < 0) std::printf("%f", sink);
    });
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg;
        dlg.m_settings.m_renderWidth = 1920, dlg.m_settings.m_renderHeight = 1080;
        dlg.m_renderEngine.Attach(new CNullEngine);
        ComPtr<CVideoPlaceConfig> scene;
        CVideoPlaceConfig::CreateInstance(scene);
        scene->BindOwner(&dlg);
        scene->m_presetId = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
        const std::vector<ComPtr<CVideoItem>> items = AddAnimatedItems(*scene, kItems);

        const CString cfgs[2] = {L"0,1,0,0,0", L"0,2,0,0,0"};
        int frame = 0;
        const double perFrame = BestSeconds([&] { RunItemFrame(items, frame); }, 20);
        int frameNumbers = 0;
        for (const ComPtr<CVideoItem>& item : items)
            frameNumbers += NumbersOfBuild(*item) + CountNumbers(item->m_ownRegisters);
        const double frameBaseline = SwprintfSeconds(frameNumbers);
        ReportFigure("item_xml_frame_100_items", perFrame * 1e3, "ms", perFrame / frameBaseline);

        int rebuildNumbers = 0;
        const double rebuild = BestSeconds([&] {
            rebuildNumbers = 0;
            for (const ComPtr<CVideoItem>& item : items) {
                item->UpdateRenderObject();
                rebuildNumbers += NumbersOfBuild(*item);
            }
        }, 20);
        const double rebuildBaseline = SwprintfSeconds(rebuildNumbers);
        ReportFigure("item_xml_rebuild_100_items", rebuild * 1e3, "ms", rebuild / rebuildBaseline);

        int registerNumbers = 0;
        const double registers = BestSeconds([&] {
            ++frame;
            registerNumbers = 0;
            for (const ComPtr<CVideoItem>& item : items) {
                item->m_effects.m_effects.front().m_cfg = cfgs[frame % 2];
                item->UpdatePostProcessRegisters();
                registerNumbers += CountNumbers(item->m_ownRegisters);
            }
        }, 20);
        const double registerBaseline = SwprintfSeconds(registerNumbers);
        ReportFigure("item_register_update_100_items", registers * 1e3, "ms", registers / registerBaseline);
    }
    CoUninitialize();
    return 0;
}
