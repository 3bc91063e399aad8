// The command interpreter's frame: the modifiers that choose a view or scene
// and describe a new item, the function black list, and the commands found by
// their word.
#include <cwchar>
#include <string_view>
#include <unordered_map>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgCommands.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/HResult.h"
#include "scenes/PropertyTable.h"

namespace {

// Levels: presentations and scene order, adding and removing content, full access.
constexpr uint8_t kContent = 10, kScenes = 20, kFull = 255;

struct CommandRow {
    const wchar_t* word;
    bool orPrefix;  // also the word followed by ':' and arguments
    uint8_t level;
    CommandHandler run;
};

const CommandRow kCommands[] = {
    {L"newpresets", false, kScenes, &commands::NewPresets},
    {L"loadpresets", false, kScenes, &commands::LoadPresets},
    {L"savepresets", false, kScenes, &commands::SavePresets},
    {L"deletepreset", false, kScenes, &commands::DeletePreset},
    {L"swappresets", false, kScenes, &commands::SwapPresets},
    {L"shiftpresets", false, kScenes, &commands::ShiftPresets},
    {L"addcamera", true, kContent, &commands::AddCamera},
    {L"addgamesource", true, kContent, &commands::AddGameSource},
    {L"addfile", true, kContent, &commands::AddFile},
    {L"addscreen", true, kContent, &commands::AddScreen},
    {L"addurl", true, kContent, &commands::AddUrl},
    {L"additem", false, kContent, &commands::AddItem},
    // Adding content like the other adds: level 10.
    {L"addcollection", false, kContent, &commands::AddCollection},
    {L"addgroup", false, kContent, &commands::AddGroup},
    {L"addtogroup", false, kContent, &commands::AddToGroup},
    {L"removefromgroup", false, kContent, &commands::RemoveFromGroup},
    {L"removefromgroupall", false, kContent, &commands::RemoveFromGroupAll},
    {L"removesrc", true, kContent, &commands::RemoveSrc},
    {L"pastesrc", true, kContent, &commands::PasteSrc},
    {L"scenepresetcopy", false, kContent, &commands::ScenePresetCopy},
    {L"scenepresetcopybyidx", false, kContent, &commands::ScenePresetCopyByIdx},
    {L"srcsettings", true, kFull, &commands::SrcSettings},
    {L"srcmoveup", true, kFull, &commands::SrcMoveUp},
    {L"srcmovedown", true, kFull, &commands::SrcMoveDown},
    {L"srceditlabel", false, kFull, &commands::SrcEditLabel},
    {L"srceditlabelcancel", false, kFull, &commands::SrcEditLabelCancel},
    {L"newdialog", true, kContent, &commands::NewDialog},
    {L"newautodialog", true, kContent, &commands::NewAutoDialog},
    {L"stopsound", false, kFull, &commands::StopSound},
    {L"startads", false, kFull, &commands::StartAds},
    {L"stopads", false, kFull, &commands::StopAds},
    {L"sendmeta", false, kContent, &commands::SendMeta},
    {L"startedititem", true, kFull, &commands::StartEditItem},
    {L"stopedititem", false, kFull, &commands::StopEditItem},
    {L"startstream", false, kFull, &commands::StartStream},
    {L"stopstream", false, kFull, &commands::StopStream},
    {L"startstreamvcam", false, kFull, &commands::StartStreamVCam},
    {L"stopstreamvcam", false, kFull, &commands::StopStreamVCam},
    {L"changestream", false, kFull, &commands::ChangeStream},
    {L"changestreamvcam", false, kFull, &commands::ChangeStreamVCam},
    {L"updatesrccolumn", false, kFull, &commands::UpdateSrcColumn},
    {L"restartmixer", false, kFull, &commands::RestartMixer},
    {L"flushcapture", false, kFull, &commands::FlushCapture},
};

// The words are distinct, so a lookup by word keeps the table's order of matching.
const CommandRow* FindCommand(std::wstring_view word)
{
    static const auto byWord = [] {
        std::unordered_map<std::wstring_view, const CommandRow*> map;
        for (const CommandRow& row : kCommands) map.emplace(row.word, &row);
        return map;
    }();
    const auto found = byWord.find(word);
    return found != byWord.end() ? found->second : nullptr;
}

bool Starts(const wchar_t* text, const wchar_t* prefix) { return wcsncmp(text, prefix, wcslen(prefix)) == 0; }

// Exactly four comma-separated numbers.
bool ReadFourNumbers(const CString& value, CString (&pieces)[4])
{
    int start = 0;
    for (int n = 0; n < 4; ++n) {
        const int comma = value.Find(L',', start);
        if ((n < 3) != (comma >= 0)) return false;
        pieces[n] = comma < 0 ? value.Mid(start) : value.Mid(start, comma - start);
        pieces[n].Trim(L" ");
        if (pieces[n].IsEmpty()) return false;
        start = comma + 1;
    }
    return true;
}

// Reads one modifier off the front of 'rest'; S_FALSE when it holds none.
HRESULT ReadModifier(CommandCall& call, const wchar_t*& rest)
{
    const wchar_t* bar = wcschr(rest, L'|');
    const int headLength = bar ? int(bar - rest) : int(wcslen(rest));
    const CString head(rest, headLength);
    const int colon = head.Find(L':');
    const CString value = colon < 0 ? CString() : head.Mid(colon + 1);
    CCorvixMavrenDlg& dlg = call.dlg;

    if (Starts(rest, L"v:")) {
        RETURN_IF_FAILED(call.ChooseView(_wtoi(value)));
    } else if (Starts(rest, L"s:")) {
        SceneKey key;
        RETURN_IF_FAILED(dlg.m_scenes.ParseSceneId(key, value));
        ComPtr<CVideoPlaceConfig> scene;
        RETURN_IF_FAILED(dlg.m_scenes.GetScene(scene, key, false));
        call.sceneKey = key;
        call.scene = scene;
    } else if (Starts(rest, L"p:") || Starts(rest, L"pabs:")) {
        CString pieces[4];
        RETURN_HR_IF(E_INVALIDARG, !ReadFourNumbers(value, pieces));
        if (rest[1] == L':') {
            for (int n = 0; n < 4; ++n) call.rect[n] = property_text::ParseFloat(pieces[n]);
        } else {
            const float width = float(dlg.m_settings.m_renderWidth), height = float(dlg.m_settings.m_renderHeight);
            for (int n = 0; n < 4; ++n) call.rect[n] = float(_wtoi(pieces[n])) / (n % 2 == 0 ? width : height);
        }
        call.params.rect = call.rect;
    } else if (Starts(rest, L"pover:")) {
        call.params.placeItemXml = property_text::ParseFlag(value);
    } else if (Starts(rest, L"z:")) {
        call.params.insertPosition = property_text::ParseInt(value);
    } else if (Starts(rest, L"id:")) {
        RETURN_IF_FAILED(IIDFromString(value, &call.id));
        call.params.itemId = &call.id;
    } else if (Starts(rest, L"e:")) {
        call.params.eventType = value;
    } else if (Starts(rest, L"showp:")) {
        call.params.showConfiguration = property_text::ParseFlag(value);
    } else if (Starts(rest, L"fout:")) {
        call.params.fitToNativeSize = property_text::ParseFlag(value);
    } else if (Starts(rest, L"link:")) {
        call.params.shareSource = property_text::ParseFlag(value);
    } else if (!Starts(rest, L"tr:")) {
        return S_FALSE;
    }
    rest = bar ? bar + 1 : rest + headLength;
    return S_OK;
}

} // namespace

CommandCall::CommandCall(CCorvixMavrenDlg& owner, const wchar_t* commandText, const wchar_t* textArgument,
                         UINT callerLevel)
    : dlg(owner), text(textArgument), level(callerLevel), params(ItemAddParams::ForCommand(commandText))
{
}

HRESULT CCorvixMavrenDlg::Call(const wchar_t* command, const wchar_t* text, UINT level)
{
    RETURN_HR_IF_NULL(E_POINTER, command);
    return ComBoundary([&] {
        CommandCall call(*this, command, text, level);
        const wchar_t* rest = command;
        for (HRESULT hr = S_OK; *rest && hr == S_OK;) {
            hr = ReadModifier(call, rest);
            RETURN_IF_FAILED(hr);
        }
        call.command = rest;
        LowerCaseName(call.command);

        const int colon = call.command.Find(L':');
        const std::wstring_view word(call.command.GetString(), colon < 0 ? size_t(call.command.GetLength()) : size_t(colon));
        const CommandRow* row = FindCommand(word);
        // The word names the command with or without arguments: its entry, or
        // the entry of the word with ':', refuses both.
        if (!m_plugins.blacklistFunc.empty()) {
            const std::wstring wordText(word);
            RETURN_HR_IF(E_ACCESSDENIED, BlackListRefuses(m_plugins.blacklistFunc, call.command, wordText.c_str()));
        }
        if (!row || (colon >= 0 && !row->orPrefix)) return E_NOTIMPL;
        RETURN_HR_IF(E_ACCESSDENIED, level < row->level);
        return row->run(call);
    });
}

CCorvixMavrenView* CommandCall::View(int index) const
{
    return index >= 0 && size_t(index) < dlg.m_views.size() ? dlg.m_views[size_t(index)].Get() : nullptr;
}

HRESULT CommandCall::ChooseView(int index)
{
    RETURN_HR_IF(E_INVALIDARG, index < 0 || size_t(index) >= dlg.m_views.size());
    viewIndex = index;
    const CCorvixMavrenView* view = View(index);
    sceneKey = view ? view->m_sceneKey : SceneKey();
    scene = view ? view->m_currentScene : nullptr;
    return S_OK;
}

bool CommandCall::Field(int n, CString& field) const
{
    int start = 0;
    for (int skipped = 0; skipped < n; ++skipped) {
        const int colon = command.Find(L':', start);
        if (colon < 0) return false;
        start = colon + 1;
    }
    const int end = command.Find(L':', start);
    field = end < 0 ? command.Mid(start) : command.Mid(start, end - start);
    return true;
}

HRESULT CommandCall::ReadViewArgument(int& index) const
{
    const int colon = command.Find(L':');
    if (colon < 0) return S_FALSE;
    index = _wtoi(command.Mid(colon + 1));
    RETURN_HR_IF(E_INVALIDARG, index < 0 || size_t(index) >= dlg.m_views.size());
    return S_OK;
}

HRESULT CommandCall::FallBackToActingScene()
{
    if (sceneKey.index == SceneKey::kNone || !scene) {
        const CCorvixMavrenView* view = View(ActingView());
        sceneKey = view ? view->m_sceneKey : SceneKey();
        scene = view ? view->m_currentScene : nullptr;
    }
    return scene ? S_OK : E_FAIL;
}

GUID IIDFromStringOrNull(const wchar_t* text)
{
    GUID id = GUID_NULL;
    if (!text || FAILED(IIDFromString(text, &id))) id = GUID_NULL;
    return id;
}
