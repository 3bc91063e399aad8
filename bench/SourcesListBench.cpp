// A view's sources list refreshed for a scene of 200 items while a page
// follows it: the panel's rows are rewritten and the page is sent the scene.
// Baseline: serialising that scene into "placement" alone, as the update does.
#include <cstdio>

#include "BenchHarness.h"
#include "NullPage.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kItems = 200;
constexpr int kRefreshes = 20;

void SerialiseScene(CVideoPlaceConfig& scene)
{
    CXMLSerializeContext document(0, 0);
    if (FAILED(document.NewDocument())) return;
    CXMLSerializeContext placement = document.Child(L"placement");
    if (placement.ExchangeObject(scene)) document.GetDocumentXml();
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t key[96];
    std::swprintf(key, 96, L"Software\\CorvixMavrenBench\\sourceslist-%lu", GetCurrentProcessId());
    {
        HRESULT created = E_FAIL;
        CCorvixMavrenDlg dlg(nullptr, key, 9, L"bench-sourceslist", &created);
        if (FAILED(created) || !dlg.Create(CCorvixMavrenDlg::kTemplateId) || dlg.m_views.empty() ||
            !dlg.m_views[0]->m_currentScene || !dlg.m_views[0]->m_props.m_sourceList.m_hWnd) {
            std::printf("the main window with its first view could not be made\n");
            return 1;
        }
        CCorvixMavrenView& view = *dlg.m_views[0];
        CVideoPlaceConfig& scene = *view.m_currentScene;
        for (int n = 0; n < kItems; ++n) {
            ComPtr<CVideoItem> item;
            if (FAILED(CreateVideoItem(item))) return 1;
            item->BindOwnerFromSource(&scene);
            item->GetSource()->m_item.Format(L"C:\\media\\clip%03d.mp4", n);
            scene.m_items.push_back(item);
        }
        CNullPage page;
        CNullPageSubscriber subscriber(&page);
        view.AddEventHandler(&subscriber, BStr(L"f"), L"");
        const double refresh = BestSeconds([&] {
            for (int n = 0; n < kRefreshes; ++n) view.m_video.RefreshSourcesList(0);
        });
        const double serialise = BestSeconds([&] {
            for (int n = 0; n < kRefreshes; ++n) SerialiseScene(scene);
        });
        if (page.m_scripts < kRefreshes) std::printf("the page was not sent the list\n");
        if (view.m_props.m_sourceList.SendMessage(LVM_GETITEMCOUNT) != kItems) std::printf("the rows are missing\n");
        ReportFigure("sources_list_refresh_200", refresh / kRefreshes * 1e3, "ms", refresh / serialise);
        view.RemoveAllEventHandlers(&subscriber);
        scene.m_items.clear();
        dlg.DestroyWindow();
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenBench");
    CoUninitialize();
    return 0;
}
