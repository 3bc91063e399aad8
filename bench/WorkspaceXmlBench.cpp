// A view's workspace text for a scene of 100 rendered items, 10 of them
// selected, with both snap guides showing, built 1,000 times; against a
// baseline that appends the same item texts and formats the same frame and
// guide numbers with swprintf into one string. The engine does nothing.
#include <objbase.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "BenchHarness.h"
#include "NullRenderEngine.h"
#include "RenderedItem.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

constexpr int kItems = 100;
constexpr int kSelected = 10;
constexpr int kBuilds = 1000;

namespace {

// One object with four "%.9e" numbers, as the frames and guides carry.
void AppendNumbers(std::wstring& out, const wchar_t* format, unsigned color, float x, float y, float cx, float cy)
{
    wchar_t buffer[512];
    const int length = swprintf(buffer, 512, format, color, double(x), double(y), double(cx), double(cy));
    if (length > 0) out.append(buffer, size_t(length));
}

// The same texts the workspace holds, put together by hand.
std::wstring BaselineText(CCorvixMavrenView& view)
{
    static const wchar_t kFrame[] = L"<object type=\"rect\" pos=\"9\" color=\"%u\" invisible=\"1\" pixalign=\"0\">\r\n"
                                    L"\t<pos x=\"%.9e\" y=\"%.9e\" cx=\"%.9e\" cy=\"%.9e\" />\r\n</object>";
    static const wchar_t kGuide[] = L"<object type=\"line\" pos=\"9\" color=\"%u\" invisible=\"1\">\r\n"
                                    L"\t<pos x=\"%.9e\" y=\"%.9e\" cx=\"%.9e\" cy=\"%.9e\" />\r\n</object>";
    std::wstring out = L"<object id=\"workspace-0\" type=\"scene\">\r\n";
    for (const ComPtr<CVideoItem>& item : view.m_currentScene->m_items) out += item->m_objectXml.Str();
    for (const ComPtr<CVideoItem>& item : view.m_selection) {
        const float* r = item->m_displayedRect;
        AppendNumbers(out, kFrame, 4294967295u, r[0], r[1], r[2] - r[0], r[3] - r[1]);
    }
    for (const CVideoDlg::SnapGuide& guide : view.m_video.m_snapGuides) {
        const float* r = guide.rect;
        AppendNumbers(out, kFrame, 4294967295u, r[0], r[1], r[2] - r[0], r[3] - r[1]);
    }
    AppendNumbers(out, kGuide, 4294967295u, view.m_video.m_snapGuides[0].line, 0, 0, 1);
    AppendNumbers(out, kGuide, 4294920959u, 0, view.m_video.m_snapGuides[1].line, 1, 0);
    wchar_t lines[512];
    const int length = swprintf(lines, 512,
                                L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"%d\" biBitCount=\"%d\" />\r\n"
                                L"\t<params composition=\"%d\" msaasample=\"%d\" msaaquality=\"%d\" mlaa=\"%ls\" mipmaps=\"%d\" />\r\n",
                                1920, 1080, 0, 0, 0, 1, 0, L"0", 0);
    if (length > 0) out.append(lines, size_t(length));
    out += L"</object>";
    return out;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg;
        UseNullEngineAt1080p(dlg);
        for (int n = 0; n < kItems; ++n) AddRenderedItem(dlg, {0xbe0c1000u + unsigned(n), 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}});
        CVideoPlaceConfig& scene = **dlg.m_scenes.m_scenes.begin();
        CCorvixMavrenView& view = *dlg.m_views[0];
        view.m_owner = &dlg;
        view.m_currentScene = &scene;
        auto selected = scene.m_items.begin();
        for (int n = 0; n < kSelected; ++n, std::advance(selected, kItems / kSelected)) {
            CVideoItem& item = **selected;
            const float left = 0.05f * float(n);
            const float rect[4] = {left, 0.1f, left + 0.3f, 0.6f};
            std::copy(rect, rect + 4, item.m_displayedRect);
            view.m_selection.emplace_back(&item);
        }
        CVideoDlg& video = view.m_video;
        video.m_snapGuides[0] = {1, 0.35f, {0.1f, 0.1f, 0.35f, 0.4f}};
        video.m_snapGuides[1] = {3, 0.5f, {0, 0, 0, 0}};

        CString object, parameters;
        const double built = BestSeconds([&] {
            for (int i = 0; i < kBuilds; ++i) video.BuildWorkspaceXml(object, parameters, 0, 0);
        }, 9);
        size_t sink = 0;
        const double baseline = BestSeconds([&] {
            for (int i = 0; i < kBuilds; ++i) sink += BaselineText(view).size();
        }, 9);
        ReportFigure("workspace_xml_100_items_1k", built * 1e3, "ms", built / baseline);
        if (sink == 1) std::printf("%zu\n", sink);

        view.m_selection.clear();
        view.m_currentScene.Reset();
        scene.m_items.clear();
    }
    CoUninitialize();
    return 0;
}
