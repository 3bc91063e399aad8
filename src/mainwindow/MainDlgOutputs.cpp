// What the item and source properties ask of the outputs: rebuilding an output's
// graph, channel commands, the replay sources of a rebuilt output, and the dialog
// events that items post to the main window.
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr HRESULT kNoSuchOutput = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

CString ReadAttribute(CKRXMLParser& document, const wchar_t* path)
{
    BStr value;
    document.GetAttribute(path, value.Put(), L"");
    return CString(value.Get() ? value.Get() : L"");
}

} // namespace

HRESULT CCorvixMavrenDlg::BuildOutputGraph(Output& output, int, CKRXMLParser&)
{
    // The graph itself is the output subsystem's to build; until it joins here the
    // output keeps its configuration and starts with nothing held.
    output.graphState = 0;
    return S_OK;
}

HRESULT CCorvixMavrenDlg::ChangeOutput(const wchar_t* commandXml, int)
{
    RETURN_HR_IF_NULL(E_POINTER, commandXml);
    CKRXMLParser document;
    if (FAILED(document.Load(commandXml, FALSE))) return E_INVALIDARG;
    const auto found = m_outputs.find(ReadAttribute(document, L"name"));
    if (found == m_outputs.end()) return kNoSuchOutput;
    const UINT count = document.GetCount(L"cmd");
    for (UINT i = 0; i < count; ++i) {
        CString path;
        path.Format(L"cmd %u\\", i);
        if (ReadAttribute(document, path + L"name") == L"StreamSchedule")
            found->second.streamSchedule = _wtoi(ReadAttribute(document, path + L"enable")) != 0 ? 1 : 0;
    }
    return S_OK;
}

std::vector<ComPtr<CVideoSource>> CCorvixMavrenDlg::FindReplaySources(const CString& outputName)
{
    std::vector<ComPtr<CVideoSource>> sources;
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            CVideoSource* source = item->m_source.Get();
            if (source && source->m_type == kSourceOutputVideo && source->m_item == outputName &&
                std::find(sources.begin(), sources.end(), source) == sources.end())
                sources.emplace_back(source);
        }
        return true;
    });
    return sources;
}

void CCorvixMavrenDlg::SyncReplaySources(const CString& outputName)
{
    for (const ComPtr<CVideoSource>& source : FindReplaySources(outputName)) source->ReloadItems();
}

int CCorvixMavrenDlg::OnDlgUIEvent(CCorvixMavrenDlgUIEvent* event)
{
    if (!event) return 0;
    if (event->m_kind == CCorvixMavrenDlgUIEvent::kOpenItemDialog) {
        // The HTML dialogs are the HTML interface's; until they join here the
        // event is answered as not served.
        event->m_result = E_NOTIMPL;
    }
    event->m_item.Reset();
    return 0;
}
