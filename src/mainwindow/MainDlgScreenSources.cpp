// Screen sources: the captured window found again when its handle no longer
// serves (by program and title, then by class, then by program alone), the
// source's description rewritten, and the text the source shows.
#include <iterator>
#include <optional>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CaptureWindows.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/ScreenSourceXML.h"
#include "model/VideoSourcePlace.h"
#include "platform/HResult.h"
#include "views/MonitorList.h"

namespace {

HWND WindowOf(int64_t handle) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle)); }

// The stored window still serves: it exists at the top level, belongs to the
// program, has the title (or the title follows it) and is visible.
bool StillGood(CScreenSourceXML& screen, bool trackTitle, const CString& image, WindowSnapshot& windows)
{
    const HWND window = WindowOf(screen.m_hwnd);
    if (!window || !windows.IsWindow(window) || !windows.IsTopLevel(window) || image != screen.m_module) return false;
    const ScreenWindowFacts& facts = windows.Facts(window);
    if (trackTitle)
        screen.m_window = facts.title;
    else if (facts.title != screen.m_window)
        return false;
    return facts.visible;
}

enum class SearchPass { kProgramAndTitle, kProgramAndClass, kProgram };

bool Matches(SearchPass pass, const ScreenWindowCandidate& candidate, const CScreenSourceXML& screen)
{
    if (candidate.image != screen.m_module) return false;
    switch (pass) {
    case SearchPass::kProgramAndTitle: return candidate.title == screen.m_window;
    case SearchPass::kProgramAndClass: return candidate.windowClass == screen.m_class;
    case SearchPass::kProgram: return true;
    }
    return false;
}

// The passes over the capturable windows; true with the record pointing at the
// window taken.
bool SearchWindow(CScreenSourceXML& screen, bool trackTitle, WindowSnapshot& windows)
{
    const std::vector<ScreenWindowCandidate>& candidates = windows.Candidates();
    const SearchPass passes[] = {SearchPass::kProgramAndTitle, SearchPass::kProgramAndClass, SearchPass::kProgram};
    for (SearchPass pass : passes) {
        if (pass != SearchPass::kProgramAndTitle && !trackTitle) break;
        for (const ScreenWindowCandidate& candidate : candidates) {
            if (!Matches(pass, candidate, screen)) continue;
            if (pass != SearchPass::kProgramAndClass) screen.m_class = candidate.windowClass;
            if (pass != SearchPass::kProgramAndTitle) screen.m_window = candidate.title;
            screen.m_hwnd = int64_t(reinterpret_cast<INT_PTR>(candidate.window));
            screen.m_module = candidate.image;
            return true;
        }
    }
    return false;
}

// The record's fields as the description's root element carries them.
std::vector<CString> ScreenRecordFields(const CScreenSourceXML& screen)
{
    const RECT& region = screen.m_region;
    return {screen.m_module,
            screen.m_window,
            screen.m_class,
            FormatString(L"%I64d", screen.m_hwnd),
            FormatString(L"%d", int(region.left)),
            FormatString(L"%d", int(region.top)),
            FormatString(L"%d", int(region.right - region.left)),
            FormatString(L"%d", int(region.bottom - region.top)),
            screen.m_desktop};
}

// The record's fields into the description's root element.
HRESULT WriteScreenRecord(CString& description, const std::vector<CString>& values)
{
    static const wchar_t* const kNames[] = {L"module", L"window", L"class", L"hwnd", L"left",
                                            L"top",    L"width",  L"height", L"desktop"};
    CKRXMLParser2 xml;
    RETURN_IF_FAILED(xml.LoadXml(description));
    for (size_t index = 0; index < std::size(kNames); ++index)
        RETURN_IF_FAILED(xml.SetAttribute(kNames[index], values[index]));
    CString text;
    RETURN_IF_FAILED(xml.GetXml(text));
    description = text;
    return S_OK;
}

// The search on a record already read: the stored window while it serves, else
// the passes; 'changed' when the handle changed.
void FindScreenWindow(CScreenSourceXML& screen, bool trackTitle, const CString& image, WindowSnapshot& windows,
                      bool& changed)
{
    changed = false;
    if (screen.m_module.IsEmpty() || StillGood(screen, trackTitle, image, windows)) return;
    changed = true;
    const int64_t stored = screen.m_hwnd;
    if (SearchWindow(screen, trackTitle, windows)) {
        if (screen.m_hwnd == stored) changed = false;
        return;
    }
    if (stored == 0) changed = false;
    screen.m_hwnd = 0;
}

HRESULT FinishScreenSearch(CString& description, const CScreenSourceXML& screen)
{
    RETURN_IF_FAILED(WriteScreenRecord(description, ScreenRecordFields(screen)));
    return !screen.m_module.IsEmpty() && screen.m_hwnd == 0 ? 1 : 0;
}

// FinishScreenSearch, remembered: the same text and fields as last time give
// the text they gave then, without a document. A failure is tried again.
HRESULT FinishRememberedSearch(CString& description, const CScreenSourceXML& screen, ScreenTarget& target)
{
    std::vector<CString> fields = ScreenRecordFields(screen);
    if (FAILED(target.rewriteResult) || description != target.rewriteFrom || fields != target.rewriteFields) {
        target.rewriteFrom = description;
        target.rewritten = description;
        target.rewriteResult = FinishScreenSearch(target.rewritten, screen);
        target.rewriteFields = std::move(fields);
    }
    if (SUCCEEDED(target.rewriteResult)) description = target.rewritten;
    return target.rewriteResult;
}

// Reads the description once; later checks of the same text use the fields.
// The remembered rewrite outlives a new reading.
void ReadScreenTarget(const CString& description, ScreenTarget& target)
{
    ScreenTarget fresh;
    fresh.rewriteFrom = std::move(target.rewriteFrom);
    fresh.rewriteFields = std::move(target.rewriteFields);
    fresh.rewritten = std::move(target.rewritten);
    fresh.rewriteResult = target.rewriteResult;
    target = std::move(fresh);
    target.read = true;
    target.description = description;
    CScreenSourceXML& screen = target.record;
    if (!LoadRecordXml(screen, description, false, L"screen")) return;
    target.loaded = S_OK;
    target.window = WindowOf(screen.m_hwnd);
    target.windowClass = screen.m_class;
    target.module = screen.m_module;
    target.title = screen.m_window;
    target.described = CCorvixMavrenDlg::DescribeScreenSource(description, target.name);
}

// The lower-cased image of the window's program, read again only for another process.
const CString& CachedImageOf(ScreenTarget& target, HWND window, WindowSnapshot& windows)
{
    const DWORD process = windows.Facts(window).processId;
    if (!process || process != target.processId) {
        target.processId = process;
        target.processImage = process ? windows.ImageOf(window) : CString();
    }
    return target.processImage;
}

} // namespace

HRESULT CCorvixMavrenDlg::CheckScreenTarget(CVideoSourcePlace& source, ScreenTarget& target, WindowSnapshot* shared,
                                            bool& changed)
{
    changed = false;
    if (!target.read || target.description != source.m_item) ReadScreenTarget(source.m_item, target);
    if (FAILED(target.loaded)) return target.loaded;
    if (target.module.IsEmpty()) return S_OK;
    std::optional<WindowSnapshot> own;
    WindowSnapshot& windows = shared ? *shared : own.emplace();
    // The usual tick: the stored window still serves under its stored title.
    const HWND window = target.window;
    const bool trackTitle = source.m_scrCapTrackWindowTitle != 0;
    if (window && windows.IsWindow(window) && windows.IsTopLevel(window) && windows.Facts(window).visible &&
        CachedImageOf(target, window, windows) == target.module && windows.Facts(window).title == target.title)
        return S_OK;
    CScreenSourceXML screen = target.record;
    FindScreenWindow(screen, trackTitle, window ? CachedImageOf(target, window, windows) : CString(), windows,
                     changed);
    const HRESULT result = FinishRememberedSearch(source.m_item, screen, target);
    if (target.description != source.m_item) ReadScreenTarget(source.m_item, target);
    return result;
}

HRESULT CCorvixMavrenDlg::DescribeScreenSource(const CString& description, CString& text)
{
    CKRXMLParser2 xml;
    RETURN_IF_FAILED(xml.LoadXml(description));
    int values[4] = {};
    const wchar_t* const names[] = {L"left", L"top", L"width", L"height"};
    for (int i = 0; i < 4; ++i) {
        CString value;
        if (xml.GetAttribute(names[i], value) != S_OK) break;
        values[i] = _wtoi(value);
    }
    const int left = values[0], top = values[1], width = values[2], height = values[3];
    CString module = xml.GetAttributeValue(L"module", L"");
    module.MakeLower();
    const CString title = xml.GetAttributeValue(L"window", L"");
    const CString desktop = xml.GetAttributeValue(L"desktop", L"");
    if (!module.IsEmpty()) {
        const CString file = module.Mid(module.ReverseFind(L'\\') + 1);
        if (width <= 0 || height <= 0)
            text.Format(L"Window \"%s\" in \"%s\" process", title.GetString(), file.GetString());
        else
            text.Format(L"Window region \"%s\" in \"%s\" process (%d, %d) - %d x %d", title.GetString(), file.GetString(),
                        left, top, width, height);
        return S_OK;
    }
    if (desktop.IsEmpty()) {
        text.Format(L"Desktop region (%d, %d) - %d x %d", left, top, width, height);
        return S_OK;
    }
    CMonitorList monitors;
    monitors.Refresh();
    text = L"Desktop (not available)";
    unsigned number = 0;
    for (const MonitorEntry& monitor : monitors.m_monitors) {
        ++number;
        MONITORINFOEXW info{};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(monitor.monitor, &info) || desktop != info.szDevice) continue;
        const RECT& rect = monitor.rect;
        text.Format(L"Desktop %u (%d, %d) - %d x %d", number, int(rect.left), int(rect.top), int(rect.right - rect.left),
                    int(rect.bottom - rect.top));
    }
    return S_OK;
}
