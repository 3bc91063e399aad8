// The control panel's two menus: the Sync button's sync groups and the Configure
// button's settings pages of a device graph (or a Flash movie's configuration
// channel), and the caption a Flash movie gives the Configure button.
#include <vfwmsgs.h>

#include <algorithm>
#include <vector>

#include "core/KRXMLParser.h"
#include "html/MenuXML.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "platform/DispatchCall.h"
#include "platform/HResult.h"
#include "platform/PopupMenu.h"
#include "platform/Variant.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/SourceQueries.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"
#include "views/ControlDlg.h"
#include "views/KeyState.h"
#include "views/VideoDlg.h"

namespace {

// The sync groups of the scene's local media sources, each once, at the place
// it was last met; 'own' is left out. They are held: the menu runs in between.
std::vector<ComPtr<CVideoSync>> JoinableGroups(const CVideoPlaceConfig& scene, const CVideoSync* own)
{
    std::vector<ComPtr<CVideoSync>> groups;
    for (const ComPtr<CVideoItem>& item : scene.m_items) {
        const CVideoSource* source = item ? item->GetSource() : nullptr;
        CVideoSync* group = source ? source->m_syncGroup.Get() : nullptr;
        if (!group || source->m_type != kSourceMediaFile || !source->m_positionTracking) continue;
        std::erase_if(groups, [&](const ComPtr<CVideoSync>& listed) { return listed.Get() == group; });
        groups.emplace_back(group);
    }
    std::erase_if(groups, [&](const ComPtr<CVideoSync>& listed) { return listed.Get() == own; });
    return groups;
}

} // namespace

int CControlDlg::RunMenuUnder(HMENU menu, const CButtonSkin& button)
{
    RECT rect{};
    button.GetWindowRect(&rect);
    m_menuOpen = 1;
    const int chosen = RunViewMenu(MainDlg(), menu, TPM_LEFTALIGN | TPM_TOPALIGN, POINT{rect.left, rect.bottom});
    m_menuOpen = 0;
    return chosen;
}

HRESULT CControlDlg::ShowNodePages(IGraphBuilderEngine* graph, const wchar_t* node)
{
    // Modal like the menus: the pages' modeless windows are held meanwhile.
    CModelessGuard modeless(MainDlg());
    return IsolationGraphPropertyCall(graph, node, MainWindow(), 0);
}

void CControlDlg::ShowSyncMenu()
{
    if (!m_item) return;
    const ComPtr<CVideoSource> source(m_item->GetSource());
    if (!source) return;
    if (m_sync.GetState()) {
        source->JoinSyncGroup(nullptr);
    } else {
        const CVideoPlaceConfig* scene = m_videoDlg ? m_videoDlg->View().m_currentScene.Get() : nullptr;
        const std::vector<ComPtr<CVideoSync>> groups =
            scene ? JoinableGroups(*scene, source->m_syncGroup.Get()) : std::vector<ComPtr<CVideoSync>>();
        UniqueMenu menu(::CreatePopupMenu());
        if (!menu) return;
        for (size_t k = 0; k < groups.size(); ++k) {
            CString name;
            groups[k]->GetFirstSourceName(name);
            ::AppendMenuW(menu.Get(), MF_STRING, kFirstSyncCommand + k, name);
        }
        const int chosen = RunMenuUnder(menu.Get(), m_sync);
        const size_t k = size_t(chosen) - kFirstSyncCommand;
        if (chosen >= int(kFirstSyncCommand) && k < groups.size()) source->JoinSyncGroup(groups[k].Get());
    }
    SetSyncState(source->m_syncGroup.Get());
}

void CControlDlg::ShowSourceMenu()
{
    if (!m_item) return;
    const ComPtr<CVideoItem> item(m_item);
    CVideoSource* source = item->GetSource();
    if (!source) return;
    if (source->m_type == kSourceScreen) {
        if (IGraphBuilderEngine* graph = source->GetRunningGraph()) ShowNodePages(graph, L"Live:VideoSource");
        return;
    }
    if (source->m_type == kSourceFlash) {
        ShowFlashConfiguration(*source);
        return;
    }
    const ComPtr<IGraphBuilderEngine> graph = DeviceDialogGraph(*source);
    if (graph) ShowDevicePages(graph.Get());
}

void CControlDlg::ShowDevicePages(IGraphBuilderEngine* graph)
{
    const bool shift = IsShiftDown();
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    int entries = 0;
    for (const ControlConfigureNode& node : ConfigureNodes()) {
        if (node.withShift && !shift) continue;
        // Without an owner window the graph only answers whether the node has pages.
        if (IsolationGraphPropertyCall(graph, node.node, nullptr, 0) != S_OK) continue;
        ::AppendMenuW(menu.Get(), MF_STRING, node.command, node.text);
        ++entries;
    }
    if (!entries) return;
    const int chosen = RunMenuUnder(menu.Get(), m_configure);
    const auto nodes = ConfigureNodes();
    const auto found = std::find_if(nodes.begin(), nodes.end(),
                                    [&](const ControlConfigureNode& node) { return int(node.command) == chosen; });
    if (found == nodes.end() || !m_item) return;
    const ComPtr<CVideoItem> item(m_item);
    const HRESULT shown = ShowNodePages(graph, found->node);
    // The device would not take the new settings: its graph was restarted and
    // the source connects again.
    if (shown == VFW_E_CANNOT_CONNECT) UpdatePositionSlider();
    CString empty;
    item->PropertyCall(shown == VFW_E_CANNOT_CONNECT ? L"reconnect" : L"noreconnect", empty, 0, kFullAccess);
    if (CCorvixMavrenDlg* main = MainDlg()) main->OnPresentationModified();
}

void CControlDlg::ShowFlashConfiguration(CVideoSource& source)
{
    CCorvixMavrenDlg* main = MainDlg();
    if (!source.m_flashControl || !main) return;
    // The movie is told the channel on which its configuration page will reach it.
    const CString channel = main->NewSourceChannel(&source);
    main->m_appEvents.FireFlashConfig(source.m_item, channel);
}

HRESULT CControlDlg::AskFlashCaption(CVideoSource& source, CString& caption)
{
    RETURN_HR_IF_NULL(E_NOINTERFACE, source.m_flashControl.Get());
    Variant reply;
    RETURN_IF_FAILED(dispatch::Call(source.m_flashControl.Get(), L"CallFunction",
                                    {Variant(L"<invoke name=\"SetConnectionChannel\" returntype=\"xml\"><arguments>"
                                             L"<string></string></arguments></invoke>")},
                                    &reply));
    CKRXMLParser2 parsed;
    RETURN_IF_FAILED(parsed.LoadXml(reply.ToString()));
    BStr name;
    RETURN_IF_FAILED(parsed.Parser().GetRootName(name.Put()));
    RETURN_HR_IF(E_UNEXPECTED, name.ToString() != L"true" && name.ToString() != L"string");
    caption = parsed.GetText(L"", L"");  // an empty path is the root element
    return S_OK;
}
