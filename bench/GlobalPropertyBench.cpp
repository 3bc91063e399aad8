// A "globalprop:" set: the setter script built once and run in the page of each
// of 4 script contexts, then the page function called on each of 200 items
// showing a web page (4 scenes of 50). The pages take the scripts and do
// nothing with them. Baseline: plain swprintf of the same 204 scripts.
#include <cstdio>
#include <cwchar>

#include "BenchHarness.h"
#include "NullPage.h"
#include "app/GlobalScriptContext.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kContexts = 4;
constexpr int kScenes = 4;
constexpr int kItemsPerScene = 50;
constexpr int kSets = 200;
constexpr int kRepeats = 9;  // best of several runs: this machine is shared

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-globalprop");
        CNullPage page;
        for (int n = 0; n < kContexts; ++n) {
            ComPtr<CGlobalScriptContext> context;
            if (FAILED(CGlobalScriptContext::CreateInstance(context, &dlg))) return 1;
            context->m_page.m_browser = &page;
            dlg.m_plugins.namedContexts[FormatString(L"context%d", n)] = context;
        }
        dlg.m_scenes.EnsureSceneCount(kScenes);
        for (const ComPtr<CVideoPlaceConfig>& scene : dlg.m_scenes.m_scenes)
            for (int n = 0; n < kItemsPerScene; ++n) {
                ComPtr<CVideoItem> item;
                if (FAILED(CreateVideoItem(item))) return 1;
                scene->m_items.push_back(item);
                item->BindOwnerFromSource(scene.Get());
                item->GetSource()->m_type = kSourceWebPage;
                item->GetSource()->m_pageBrowser = &page;
            }

        const int scripts = kContexts + kScenes * kItemsPerScene;
        int failures = 0;
        const double set = BestSeconds(
            [&] {
                for (int i = 0; i < kSets; ++i) {
                    CString value(L"it's a value");
                    failures += FAILED(dlg.AccessProperty(L"globalprop:Score", value, 0, 255));
                }
            },
            kRepeats);
        const double text = BestSeconds(
            [&] {
                wchar_t script[128];
                for (int i = 0; i < kSets; ++i)
                    for (int n = 0; n < scripts; ++n) swprintf(script, 128, L"Set%ls('%ls');", L"Score", L"it\\'s a value");
            },
            kRepeats);
        if (failures) std::printf("%d sets failed\n", failures);
        if (page.m_scripts == 0 || page.m_scripts % (long(kSets) * scripts) != 0)
            std::printf("%ld scripts run\n", page.m_scripts);
        ReportFigure("global_property_set_204_pages", set / kSets * 1e6, "us", set / text);

        for (const ComPtr<CVideoPlaceConfig>& scene : dlg.m_scenes.m_scenes)
            for (const ComPtr<CVideoItem>& item : scene->m_items) item->GetSource()->m_pageBrowser.Reset();
        for (auto& [name, context] : dlg.m_plugins.namedContexts) context->m_page.m_browser.Reset();
        dlg.m_plugins.namedContexts.clear();
    }
    CoUninitialize();
    return 0;
}
