// What sources post to the main window: a Flash source asking for its
// configuration (1034), events of a source's file graph (1048, bursts handled
// together) and of its engine object (1049). wParam is only a key: the object is
// found again in the scenes and held, and a message for one that is gone does
// nothing.
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "app/CorvixMavrenProxy.h"
#include "core/AddressForLog.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlg.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/ComUuid.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/SourceObjectXml.h"
#include "sources/VideoSource.h"
#include "views/SwfHeaderReader.h"

namespace {

constexpr LONG kRestartGraph = 0x8005;
constexpr LONG kEndOfStream = 19;  // what the fallback graph class reports at the end of its media
constexpr CLSID kEndOfStreamGraphClass = corvix_uuid::Parse("F9AF0098-BF8E-4402-A4A5-2D47788B9897");
constexpr uint32_t kMediaFile = 1, kLiveDevice = 2, kScreen = 5, kFlash = 6, kGame = 7, kHtml = 8;

// EC_COMPLETE, EC_USERABORT, EC_ERRORABORT.
bool IsStreamEnd(LONG code)
{
    return code >= 1 && code <= 3;
}

// Takes every pending event of the graph; true when 'matches' held for any.
template <typename Match>
bool TakeGraphEvents(IGraphBuilderEngine* graph, Match&& matches)
{
    bool any = false;
    DrainGraphEvents(graph, [&](LONG code, LONG_PTR, LONG_PTR) {
        if (matches(code)) any = true;
    });
    return any;
}

bool IsEndOfStreamGraph(IGraphBuilderEngine* graph)
{
    ComPtr<IPersist> persist;
    CLSID graphClass{};
    return SUCCEEDED(graph->QueryInterface(IID_IPersist, persist.PutVoid())) &&
           SUCCEEDED(persist->GetClassID(&graphClass)) && graphClass == kEndOfStreamGraphClass;
}

// The movie a Flash source plays: its path before any configuration ('*') or
// variables ('?'); empty for other sources.
CString FlashMoviePath(const CVideoSource& source)
{
    if (source.m_type != kFlash) return CString();
    CString movie = source.m_item;
    for (const wchar_t separator : {L'*', L'?'}) {
        const int at = movie.Find(separator);
        if (at >= 0) movie = movie.Left(at);
    }
    return movie;
}

CString ItemList(CVideoSource& source)
{
    CString list;
    source.PropertyCall(L"itemlist", list, 1, CCorvixMavrenDlg::kFullAccess);
    return list;
}

} // namespace

LRESULT CCorvixMavrenDlg::OnFlashConfigRequest(WPARAM key, LPARAM)
{
    const ComPtr<CVideoItem> item = IsItemShown(reinterpret_cast<const void*>(key));
    if (!item) return 0;
    const ComPtr<CVideoSource> source(item->GetSource());
    const CString connection = NewSourceChannel(source.Get());
    HRESULT result = S_OK;
    const CAutomationHold automation(m_appEvents.GetConsumer());
    if (automation) {
        automation->SetEventVideoItem(item.Get());
        result = automation->Fire_OnFlashConfig(BStr(source ? source->m_item.GetString() : L""), BStr(connection));
        automation->SetEventVideoItem(nullptr);
    }
    const CString movie = source ? FlashMoviePath(*source) : CString();
    if ((m_flags & kFlagHtmlProperties) && SUCCEEDED(result) && !movie.IsEmpty())
        OpenSourceFilePage(*item, movie, L"videoitemadd", L"corvixpropsadd.html", connection);
    return 0;
}

CString CCorvixMavrenDlg::NewSourceChannel(CVideoSource* source)
{
    CString connection;
    connection.Format(L"CorvixMavren_%d_%s", int(m_instance), NewGuidText(false));
    if (source && source->m_flashControl) {
        CString reply;
        source->InvokeContentFunction(reply, L"SetConnectionChannel", connection);
    }
    return connection;
}

void CCorvixMavrenDlg::OpenSourceFilePage(CVideoItem& item, const CString& path, const wchar_t* key,
                                          const wchar_t* defaultPage, const CString& channel)
{
    CString size;
    CSwfHeaderReader header;
    if (SUCCEEDED(header.ReadFile(path))) {
        const SIZE pixels = header.PixelSize();
        size.Format(L"&width=%d&height=%d", int(pixels.cx), int(pixels.cy));
    }
    CString page, base, configuration;
    OpenHtmlWindow(page, key, defaultPage, base, configuration, nullptr, GetLocalPagesFolder());
    CString address = L"file:///" + path, escaped;
    address.Replace(L"\\", L"/");
    if (!UrlEscapeString(address, escaped)) return;

    const CCorvixMavrenView* preview = item.FindPreviewView();
    CControlHtmlDlg dialog(nullptr, this);
    dialog.SetParentWindow(GetViewTarget(this, preview ? int(preview->m_index) : 0, nullptr));
    dialog.SetConfiguration(configuration);
    dialog.m_viewIndex = preview ? int32_t(preview->m_index) : -1;
    dialog.m_slots[0].Attach(&item);
    dialog.m_connectionChannel = channel;
    // A page address takes the file as its query; inline HTML takes it on its base address.
    if (page.Left(1) == L"<")
        base.Format(L"%s?config=%s%s", CString(base), escaped, size);
    else
        page.Format(L"%s?config=%s%s", CString(page), escaped, size);
    WriteLogLine(AddressForLog(page));
    dialog.SetPage(page, base);
    dialog.DoModal();  // the HTML windows are not modeless meanwhile
    dialog.DetachItems();
}

LRESULT CCorvixMavrenDlg::OnSourceGraphEvent(WPARAM first, LPARAM)
{
    std::vector<WPARAM> keys{first};
    std::map<const void*, int> playCounters;
    for (;;) {
        // The burst still queued joins this pass; a quit taken on the way is posted again.
        bool quit = false;
        WPARAM exitCode = 0;
        MSG message;
        while (::PeekMessageW(&message, m_hWnd, kSourceGraphMessage, kSourceGraphMessage, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                exitCode = message.wParam;
            } else {
                keys.push_back(message.wParam);
            }
        }
        if (quit) ::PostQuitMessage(int(exitCode));
        if (keys.empty()) return 0;
        std::set<WPARAM> handled;
        for (WPARAM key : keys)
            if (handled.insert(key).second) HandleSourceGraphEvents(key, playCounters);
        keys.clear();
    }
}

void CCorvixMavrenDlg::HandleSourceGraphEvents(WPARAM key, std::map<const void*, int>& playCounters)
{
    const void* const object = reinterpret_cast<const void*>(key);
    // A stinger whose media ended finishes its view's transition before its time is up.
    for (const ComPtr<CCorvixMavrenView>& view : std::vector<ComPtr<CCorvixMavrenView>>(m_views)) {
        if (!view || !view->m_created) continue;
        CViewTransition& transition = view->m_video.m_transition;
        if (!transition.IsRunning() || !transition.m_stingerItem) continue;
        const ComPtr<CVideoSource> stinger(transition.m_stingerItem->GetSource());
        if (!stinger || stinger.Get() != object || !stinger->m_sourceGraph) continue;
        if (TakeGraphEvents(stinger->m_sourceGraph.Get(), IsStreamEnd)) {
            transition.Finish();
            view->RebuildWorkspaceObjects();
        }
    }

    const ComPtr<CVideoSource> source = IsSourceInScenes(object);
    if (!source || !source->m_sourceGraph) return;
    const ComPtr<IGraphBuilderEngine> graph = source->m_sourceGraph;
    const bool ended = IsEndOfStreamGraph(graph.Get())
                           ? TakeGraphEvents(graph.Get(), [](LONG code) { return code == kEndOfStream; })
                           : TakeGraphEvents(graph.Get(), [&](LONG code) {
                                 if (code == kRestartGraph) {
                                     SetGraphState(graph.Get(), L"stopped");
                                     graph->Rebuild(nullptr);
                                     source->ApplyVolume();
                                     SetGraphState(graph.Get(), L"running");
                                 }
                                 return IsStreamEnd(code);
                             });
    if (!ended || !source->m_syncGroup.Get()) return;

    // The first end in a burst counts 0, each further one 1 more.
    const auto [counter, first] = playCounters.try_emplace(source.Get(), 0);
    if (!first) ++counter->second;
    if (PlaylistMovesOn(*source, counter->second)) AdvanceSourcePlaylist(*source);
}

bool CCorvixMavrenDlg::PlaylistMovesOn(const CVideoSource& source, int played)
{
    // A looping playlist whose files all end at once goes round at most once.
    if (source.GetPlaylistMode() == 2) {
        int round = 0;
        for (const FilePlaylistEntry& entry : source.m_fileList) round += std::max(1, entry.repeat);
        if (played >= std::max(1, round)) return false;
    }
    int32_t repetition = 0;
    const int current = source.FindCurrentFileEntry(repetition);
    return current < 0 || source.m_fileList[size_t(current)].repeat != 0 || repetition < 1 || played == 0;
}

HRESULT CCorvixMavrenDlg::AdvanceSourcePlaylist(CVideoSource& source)
{
    const ComPtr<CVideoSource> held(&source);  // reloading may let the last item go
    if (source.PlayNextFileEntry() == 0 && source.PlayFirstFileEntry() == 0) return S_FALSE;
    source.ReloadItems();
    if (CVideoSync* group = source.m_syncGroup.Get()) return group->RunAll();
    return SetGraphState(source.m_sourceGraph.Get(), L"running");
}

LRESULT CCorvixMavrenDlg::OnSourceObjectEvent(WPARAM key, LPARAM code)
{
    const ComPtr<CVideoSource> source = IsSourceInScenes(reinterpret_cast<const void*>(key));
    if (!source) return 0;
    if (code >= 0 && code <= 2) {
        source->m_objectState = uint8_t(code);
    } else if (code == 3) {
        ScopedLock lock(m_videoThread.m_sceneLock);
        if (HasEventSubscribers(L"")) {
            CString list;
            if (SUCCEEDED(EscapeJsString(list, ItemList(*source))))
                m_appEventHandlers.FireEvent(FormatString(L"AppOnSourceSizeChanged('%s');", list), L"");
        }
        source->BuildOrientationObject();
        if (!source->m_engineObject) return 0;
        const uint32_t type = source->m_type;
        const int mode = source->m_screenMode;
        if (type == kGame || (type == kScreen && mode >= 1 && mode <= 8 && mode != 3)) {
            LONG cx = 0, cy = 0;
            if (SUCCEEDED(source->m_engineObject->GetSizeParameter(BStr(L"NativeSize"), &cx, &cy)))
                source->m_nativeSize = SIZE{cx, cy};
        } else if (type == kMediaFile || type == kLiveDevice) {
            IGraphBuilderEngine* graph = source->GetRunningGraph();
            if (graph) graph->SetIntParameter(BStr(L"target\\video\\update"), 1);
        }
        // A Flash or web page that does not know its size yet keeps its items where they are.
        if ((type == kFlash || type == kHtml) && (source->m_nativeSize.cx <= 0 || source->m_nativeSize.cy <= 0)) return 0;
        for (CVideoItem* item : std::vector<CVideoItem*>(source->m_itemList)) item->UpdateTransform();
        RefreshScenesOfSource(*source);
    } else if (code == 256 || code == 257) {
        source->m_dcCaptureDisabled = code == 257 ? 1 : 0;
        m_appEvents.FireAppOnEvent(L"videoitem:scrcapdcdisabled", ItemList(*source), code == 257 ? L"1" : L"0");
    }
    return 0;
}
