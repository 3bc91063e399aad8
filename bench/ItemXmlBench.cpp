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
#include "NullRenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kItems = 100;
constexpr int kFrames = 50;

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
        dlg.m_mixerSize = {1920, 1080};
        dlg.m_renderEngine.Attach(new CNullEngine);
        ComPtr<CVideoPlaceConfig> scene;
        CVideoPlaceConfig::CreateInstance(scene);
        scene->BindOwner(&dlg);
        scene->m_presetId = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
        std::vector<ComPtr<CVideoItem>> items;
        for (int i = 0; i < kItems; ++i) {
            ComPtr<CVideoItem> item;
            CreateVideoItem(item);
            scene->m_items.push_back(item);
            item->BindOwnerFromSource(scene);
            item->m_holdsSourceUse = 1;
            CVideoSource& source = *item->m_source;
            source.m_objectId.Format(L"obj-video-%d", i);
            source.m_nativeSize = {1280, 720};
            source.m_engineObject.Attach(new CNullObject);
            for (const wchar_t* id : {L"wave", L"tint"}) {
                CVideoItemEffectPlace effect;
                effect.m_id = id;
                effect.m_cfg = L"0,1,0,0,0";
                item->m_effects.m_effects.push_back(effect);
            }
            item->m_border = static_cast<int32_t>(0xFF000000u);
            // Moving across the output in the scene's preset transition.
            item->m_fromState.m_position[2] = item->m_fromState.m_position[3] = 0.25f;
            item->GetPresetPos()[0] = item->GetPresetPos()[1] = 0.5f;
            item->m_transitionFlags = kTransitionPresetValues;
            item->m_transitionDuration = kFrames;
            items.push_back(item);
        }

        const CString cfgs[2] = {L"0,1,0,0,0", L"0,2,0,0,0"};
        int frame = 0, frameNumbers = 0;
        const double perFrame = BestSeconds([&] {
            ++frame;
            frameNumbers = 0;
            for (const ComPtr<CVideoItem>& item : items) {
                item->AdvanceTransition(frame % kFrames);
                item->m_effects.m_effects.front().m_cfg = cfgs[frame % 2];
                item->UpdateTransform();
                item->UpdatePostProcessRegisters();
                frameNumbers += NumbersOfBuild(*item) + CountNumbers(item->m_ownRegisters);
            }
        }, 20);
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
