// The command interpreter's frame: the modifiers that choose a view or scene
// and describe a new item, the function black list, and the commands found by
// their word.
#include <cwchar>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/CorvixMavrenProxy.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgCommands.h"
#include "mainwindow/AccessLevels.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/HResult.h"
#include "scenes/PropertyTable.h"

namespace {

using namespace access_level;

// The add commands' colon arguments: the view the item goes to and its id.
constexpr wchar_t kAddArguments[] = L"*view*`:`*id*";
constexpr ValueKind kAddedFile = value_kind::File().Argument(kAddArguments);

const CommandRow kCommands[] = {
    {L"newpresets", false, kScenes, &commands::NewPresets},
    {L"loadpresets", false, kScenes, &commands::LoadPresets},
    {L"savepresets", false, kScenes, &commands::SavePresets, value_kind::File()},
    {L"deletepreset", false, kScenes, &commands::DeletePreset, value_kind::Scene()},
    {L"swappresets", false, kScenes, &commands::SwapPresets},
    {L"shiftpresets", false, kScenes, &commands::ShiftPresets},
    {L"addcamera", true, kPage, &commands::AddCamera},
    {L"addgamesource", true, kPage, &commands::AddGameSource},
    {L"addfile", true, kPage, &commands::AddFile, kAddedFile},
    {L"addscreen", true, kPage, &commands::AddScreen},
    {L"addurl", true, kPage, &commands::AddUrl},
    {L"additem", false, kPage, &commands::AddItem},
    // Adding content like the other adds: level 10.
    {L"addcollection", false, kPage, &commands::AddCollection},
    {L"addgroup", false, kPage, &commands::AddGroup},
    {L"addtogroup", false, kPage, &commands::AddToGroup},
    {L"removefromgroup", false, kPage, &commands::RemoveFromGroup},
    {L"removefromgroupall", false, kPage, &commands::RemoveFromGroupAll},
    {L"removesrc", true, kPage, &commands::RemoveSrc,
     value_kind::Text().Argument(L"*view*").Empty(
         L"removes the rows the scenes-and-sources panel has chosen: right after an add, the item just added; "
         L"pass an item's id in braces or its number to remove that one")},
    {L"pastesrc", true, kPage, &commands::PasteSrc},
    {L"scenepresetcopy", false, kPage, &commands::ScenePresetCopy},
    {L"scenepresetcopybyidx", false, kPage, &commands::ScenePresetCopyByIdx,
     value_kind::List(2, L"target,source: presets numbered from 1, 0 the items' own placement")},
    {L"srcsettings", true, kFull, &commands::SrcSettings},
    {L"srcmoveup", true, kFull, &commands::SrcMoveUp},
    {L"srcmovedown", true, kFull, &commands::SrcMoveDown},
    {L"srceditlabel", false, kFull, &commands::SrcEditLabel},
    {L"srceditlabelcancel", false, kFull, &commands::SrcEditLabelCancel},
    {L"newdialog", true, kPage, &commands::NewDialog},
    {L"newautodialog", true, kPage, &commands::NewAutoDialog},
    {L"stopsound", false, kFull, &commands::StopSound},
    {L"startads", false, kFull, &commands::StartAds},
    {L"stopads", false, kFull, &commands::StopAds},
    {L"sendmeta", false, kPage, &commands::SendMeta},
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

} // namespace

std::span<const CommandRow> MainDlgCommandRows() { return kCommands; }

namespace {

// The words are distinct, so a lookup by word keeps the table's order of matching.
const CommandRow* FindCommand(std::wstring_view word)
{
    static const auto byKey = [] {
        std::unordered_multimap<uint64_t, const CommandRow*> map;
        for (const CommandRow& row : kCommands) map.emplace(LengthAndEndsKey(row.word), &row);
        return map;
    }();
    if (word.empty()) return nullptr;
    const auto [begin, end] = byKey.equal_range(LengthAndEndsKey(word));
    for (auto candidate = begin; candidate != end; ++candidate)
        if (SameCharacters(word.data(), candidate->second->word, word.size())) return candidate->second;
    return nullptr;
}

// A modifier's number. The usual short run of digits is read here; anything
// else (blanks, a sign, overflow) as 'parse' reads it.
int ReadNumber(const wchar_t* text, int (*parse)(const wchar_t*))
{
    int value = 0;
    for (int n = 0; n < 9; ++n) {
        if (text[n] == 0 && n > 0) return value;
        if (text[n] < L'0' || text[n] > L'9') break;
        value = value * 10 + (text[n] - L'0');
    }
    return parse(text);
}

// Exactly four comma-separated numbers.
bool ReadFourNumbers(std::wstring_view value, CString (&pieces)[4])
{
    size_t start = 0;
    for (int n = 0; n < 4; ++n) {
        const size_t comma = value.find(L',', start);
        if ((n < 3) != (comma != std::wstring_view::npos)) return false;
        pieces[n] = CString(value.substr(start, comma == std::wstring_view::npos ? comma : comma - start));
        pieces[n].Trim(L" ");
        if (pieces[n].IsEmpty()) return false;
        start = comma + 1;
    }
    return true;
}

// Whether a piece of a command text (up to its '|') is a modifier; the first
// piece that is not begins the command.
bool IsModifier(const wchar_t* piece)
{
    for (const wchar_t* word : {L"v:", L"s:", L"p:", L"pabs:", L"pover:", L"z:", L"id:", L"e:", L"showp:", L"fout:",
                                L"link:", L"tr:"})
        if (wcsncmp(piece, word, wcslen(word)) == 0) return true;
    return false;
}

// Reads one modifier off the front of 'rest', ending its value in place; S_FALSE
// when it holds none.
HRESULT ReadModifier(CommandCall& call, wchar_t*& rest)
{
    if (!IsModifier(rest)) return S_FALSE;  // the command itself: its text stays whole
    wchar_t* const end = FindCharOrEnd(rest, L'|');
    const bool bar = *end != 0;
    *end = 0;
    const wchar_t* const colon = FindCharOrEnd(rest, L':');
    const wchar_t* const value = *colon ? colon + 1 : end;
    CCorvixMavrenDlg& dlg = call.dlg;

    if (StartsWithText(rest, L"v:")) {
        RETURN_IF_FAILED(call.ChooseView(ReadNumber(value, &_wtoi)));
    } else if (StartsWithText(rest, L"s:")) {
        SceneKey key;
        RETURN_IF_FAILED(dlg.ParseCallerSceneId(value, key));
        // "s:-1" chooses none: the command falls back as without "s:".
        ComPtr<CVideoPlaceConfig> scene;
        if (FAILED(dlg.m_scenes.GetScene(scene, key, false))) {
            dlg.m_refusal = dlg.NoSceneWords(key);
            return E_INVALIDARG;
        }
        call.sceneKey = key;
        call.scene = scene;
    } else if (StartsWithText(rest, L"p:") || StartsWithText(rest, L"pabs:")) {
        CString pieces[4];
        RETURN_HR_IF(E_INVALIDARG, !ReadFourNumbers(std::wstring_view(value, size_t(end - value)), pieces));
        if (rest[1] == L':') {
            for (int n = 0; n < 4; ++n) call.rect[n] = property_text::ParseFloat(pieces[n]);
        } else {
            const float width = float(dlg.m_settings.m_renderWidth), height = float(dlg.m_settings.m_renderHeight);
            for (int n = 0; n < 4; ++n) call.rect[n] = float(_wtoi(pieces[n])) / (n % 2 == 0 ? width : height);
        }
        call.params.rect = call.rect;
    } else if (StartsWithText(rest, L"pover:")) {
        call.params.placeItemXml = property_text::ParseFlag(value);
    } else if (StartsWithText(rest, L"z:")) {
        call.params.insertPosition = ReadNumber(value, &property_text::ParseInt);
    } else if (StartsWithText(rest, L"id:")) {
        RETURN_IF_FAILED(IIDFromString(value, &call.id));
        call.params.itemId = &call.id;
    } else if (StartsWithText(rest, L"e:")) {
        call.params.eventType = value;
        call.eventTypeSet = true;
    } else if (StartsWithText(rest, L"showp:")) {
        call.params.showConfiguration = property_text::ParseFlag(value);
    } else if (StartsWithText(rest, L"fout:")) {
        call.params.fitToNativeSize = property_text::ParseFlag(value);
    } else if (StartsWithText(rest, L"link:")) {
        call.params.shareSource = property_text::ParseFlag(value);
    }  // "tr:" is taken and changes nothing for a command
    rest = bar ? end + 1 : end;
    return S_OK;
}

} // namespace

// The event text is filled only for the commands that add, so the others copy nothing.
CommandCall::CommandCall(CCorvixMavrenDlg& owner, const wchar_t* commandText, const wchar_t* textArgument,
                         UINT callerLevel)
    : dlg(owner), text(textArgument), level(callerLevel), whole(commandText), buffer(commandText),
      params(ItemAddParams::ForCommand(L""))
{
}

ItemAddParams& CommandCall::AddParams()
{
    if (!eventTypeSet) params.eventType = whole;
    eventTypeSet = true;
    return params;
}

HRESULT CCorvixMavrenDlg::Call(const wchar_t* command, const wchar_t* text, UINT level)
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::Call")) return RPC_E_WRONG_THREAD;
    m_commandRefusal.Empty();
    RETURN_HR_IF_NULL(E_POINTER, command);
    // A command may fire events straight to the clients; one that lets go of the
    // studio there ends it only after the command has returned.
    const CAutomationHold automation(m_appEvents.GetConsumer());
    return RunWithOwnRefusal(m_commandRefusal, [&] { return RunCommand(command, text, level); });
}

HRESULT CCorvixMavrenDlg::RunCommand(const wchar_t* command, const wchar_t* text, UINT level)
{
    return ComBoundary([&] {
        CommandCall call(*this, command, text, level);
        wchar_t* rest = call.buffer.Text();
        for (HRESULT hr = S_OK; *rest && hr == S_OK;) {
            hr = ReadModifier(call, rest);
            RETURN_IF_FAILED(hr);
        }
        const size_t length = call.buffer.Length() - size_t(rest - call.buffer.Text());
        LowerCaseName(rest, length);
        call.command = std::wstring_view(rest, length);

        const size_t colon = call.command.find(L':');
        const std::wstring_view word = call.command.substr(0, colon);
        const CommandRow* row = FindCommand(word);
        // The word names the command with or without arguments: its entry, or
        // the entry of the word with ':', refuses both. A command's arguments are
        // its own texts, not views: an entry with one refuses only itself.
        if (!m_plugins.blacklistFunc.empty())
            RETURN_HR_IF(E_ACCESSDENIED,
                         BlackListRefuses(m_plugins.blacklistFunc, call.command, BlackListFamily{word, 0, false}));
        if (!row || (colon != std::wstring_view::npos && !row->orPrefix)) return E_NOTIMPL;
        RETURN_HR_IF(E_ACCESSDENIED, level < row->level);
        if (text) {
            m_refusal = RefusalByKind(row->word, row->text, text);
            if (!m_refusal.IsEmpty()) return E_INVALIDARG;
        }
        return row->run(call);
    });
}

bool CCorvixMavrenDlg::ServesCommand(const wchar_t* command)
{
    if (!command) return false;
    // Past the modifiers, as Call reads them.
    while (IsModifier(command)) {
        const wchar_t* bar = wcschr(command, L'|');
        if (!bar) return false;  // modifiers only
        command = bar + 1;
    }
    std::wstring word(command);
    LowerCaseName(word.data(), word.size());
    const size_t colon = word.find(L':');
    const CommandRow* row = FindCommand(std::wstring_view(word).substr(0, colon));
    return row && (colon == std::wstring::npos || row->orPrefix);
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
    size_t start = 0;
    for (int skipped = 0; skipped < n; ++skipped) {
        const size_t colon = command.find(L':', start);
        if (colon == std::wstring_view::npos) return false;
        start = colon + 1;
    }
    const size_t end = command.find(L':', start);
    field = CString(command.substr(start, end == std::wstring_view::npos ? end : end - start));
    return true;
}

HRESULT CommandCall::ReadViewArgument(int& index) const
{
    const size_t colon = command.find(L':');
    if (colon == std::wstring_view::npos) return S_FALSE;
    index = _wtoi(command.data() + colon + 1);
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
