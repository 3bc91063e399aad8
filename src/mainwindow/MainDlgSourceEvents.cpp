// What sources post to the main window: a Flash source asking for its
// configuration (1034), events of a source's file graph (1048, bursts handled
// together) and of its engine object (1049). wParam is only a key: the object is
// found again in the scenes and held, and a message for one that is gone does
// nothing.
#include <iterator>
#include <set>
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/ComUuid.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr UINT kSourceGraphMessage = WM_USER + 24;  // 1048
constexpr LONG kRestartGraph = 0x8005;
constexpr LONG kEndOfStream = 19;  // what the fallback graph class reports at the end of its media
constexpr CLSID kEndOfStreamGraphClass = corvix_uuid::Parse("F9AF0098-BF8E-4402-A4A5-2D47788B9897");
constexpr uint32_t kMediaFile = 1, kLiveDevice = 2, kScreen = 5, kFlash = 6, kGame = 7, kHtml = 8;

void SetGraphState(IGraphBuilderEngine* graph, const wchar_t* state)
{
    graph->SetParameter(BStr(L"state\\state"), BStr(state));
}

bool IsEndOfStreamGraph(IGraphBuilderEngine* graph)
{
    ComPtr<IPersist> persist;
    CLSID graphClass{};
    return SUCCEEDED(graph->QueryInterface(IID_IPersist, persist.PutVoid())) &&
           SUCCEEDED(persist->GetClassID(&graphClass)) && graphClass == kEndOfStreamGraphClass;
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
    CString connection, result;
    connection.Format(L"CorvixMavren_%d_%s", int(m_instance), NewGuidText(true));
    if (CVideoSource* source = item->GetSource())
        source->InvokeContentFunction(result, L"SetConnectionChannel", connection);
    wchar_t id[40] = {};
    ::StringFromGUID2(item->m_id, id, int(std::size(id)));
    m_appEvents.FireFlashConfig(id, connection);
    return 0;
}

LRESULT CCorvixMavrenDlg::OnSourceGraphEvent(WPARAM first, LPARAM)
{
    std::vector<WPARAM> keys{first};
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
            if (handled.insert(key).second) HandleSourceGraphEvents(key);
        keys.clear();
    }
}

void CCorvixMavrenDlg::HandleSourceGraphEvents(WPARAM key)
{
    const ComPtr<CVideoSource> source = IsSourceInScenes(reinterpret_cast<const void*>(key));
    if (!source || !source->m_sourceGraph) return;
    const ComPtr<IGraphBuilderEngine> graph = source->m_sourceGraph;
    const bool endOfStreamGraph = IsEndOfStreamGraph(graph.Get());
    LONG code = 0;
    LONG_PTR parameter = 0, second = 0;
    while (SUCCEEDED(graph->TakeEvent(&code, &parameter, &second))) {
        if (endOfStreamGraph || code != kRestartGraph) continue;
        SetGraphState(graph.Get(), L"stopped");
        graph->Rebuild(nullptr);
        source->ApplyVolume();
        SetGraphState(graph.Get(), L"running");
    }
}

LRESULT CCorvixMavrenDlg::OnSourceObjectEvent(WPARAM key, LPARAM code)
{
    const ComPtr<CVideoSource> source = IsSourceInScenes(reinterpret_cast<const void*>(key));
    if (!source) return 0;
    if (code >= 0 && code <= 2) {
        if (source->m_objectState != code) {
            source->m_objectState = uint8_t(code);
            source->m_stateTick = ::GetTickCount();
        }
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
            IGraphBuilderEngine* graph = source->m_secondGraph ? source->m_secondGraph.Get() : source->m_sourceGraph.Get();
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
