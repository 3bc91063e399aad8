// Game-capture items for the window of a hooked process.
#include "core/KRXMLParser.h"
#include "core/ProcessQueries.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/CorvixGameSourceXML.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// The options of the settings XML that the source path carries when set.
constexpr const wchar_t* kCarriedOptions[] = {L"replace", L"skypeprofile", L"searchrelated", L"relatedparent",
                                              L"gsrenderfix"};

} // namespace

HRESULT CVideoPlaceConfig::AddWindowSourceItem(const ItemAddParams& params, const CCorvixGameSourceXML_src& game,
                                               int32_t trackActive, const wchar_t* settings,
                                               ComPtr<CVideoItem>* added)
{
    RETURN_HR_IF(E_FAIL, !AcceptsItems());
    if (m_owner && !m_owner->m_enableGameSources) return S_OK;
    CKRXMLParser2 options;
    const bool hasOptions = settings && *settings && SUCCEEDED(options.LoadXml(settings));
    const auto option = [&](const wchar_t* name) { return hasOptions ? options.GetAttributeValue(name) : CString(); };

    CString image = option(L"imagename");
    CString fileName = L"<unknown>";
    if (image.IsEmpty()) GetProcessImageFileName(game.m_pid, image);
    if (!image.IsEmpty()) fileName = image.Mid(image.ReverseFind(L'\\') + 1);
    CString relatedParent = option(L"relatedparent");
    // A game started through a known launcher is searched for under that launcher.
    if (game.m_pid && relatedParent.IsEmpty() && m_owner) {
        if (const DWORD parent = MatchProcessAgainstList(game.m_pid, m_owner->m_timers.relatedParents))
            GetProcessImageFileName(parent, relatedParent);
    }

    CCorvixGameSourceXML_src record = game;
    CString recordXml;
    RETURN_IF_FAILED(WriteRecordXml(record, L"src", recordXml));
    CKRXMLParser2 source;
    RETURN_IF_FAILED(source.LoadXml(recordXml));
    RETURN_IF_FAILED(source.SetAttribute(L"imagename", image));
    for (const wchar_t* name : kCarriedOptions) {
        const CString value = wcscmp(name, L"relatedparent") == 0 ? relatedParent : option(name);
        if (!value.IsEmpty()) RETURN_IF_FAILED(source.SetAttribute(name, value));
    }
    CString path;
    RETURN_IF_FAILED(source.GetXml(path));

    CString name = option(L"desc");
    if (name.IsEmpty())
        name = FormatString(L"%s (PID: %u), handle: %I64u (%s)\n", fileName.GetString(), unsigned(game.m_pid),
                            game.m_hwnd, game.m_wndName.GetString());
    ComPtr<CVideoItem> item;
    RETURN_IF_FAILED(AddItem(params, path, name, kSourceGame, &item));
    if (CVideoSource* made = item->GetSource()) made->m_gameCapTrackActive = trackActive;
    if (added) *added = item;
    return S_OK;
}
