// The command interpreter's shared parts: what one call carries once its
// modifiers are read, and the commands' handlers by topic
// (MainDlgCommandsScenes.cpp, MainDlgCommandsAdd.cpp, MainDlgCommandsPanel.cpp).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "scenes/VideoPlaceConfig.h"
#include "scenes/VideoPlacementXML.h"

class CCorvixMavrenDlg;
class CCorvixMavrenView;

// One call: the command after its modifiers and the working selection.
struct CommandCall {
    CommandCall(CCorvixMavrenDlg& owner, const wchar_t* commandText, const wchar_t* textArgument, UINT callerLevel);

    CCorvixMavrenDlg& dlg;
    const wchar_t* text;    // the text argument; may be null
    UINT level;
    const wchar_t* whole;   // the command as given
    NameBuffer buffer;      // a copy of it, read in place: each modifier ended at its '|'
    std::wstring_view command;  // the word and its colon arguments, lower case; ends in a terminator
    ItemAddParams params;   // what an add command creates; read it through AddParams()
    bool eventTypeSet = false;  // by "e:" or by AddParams()
    GUID id = GUID_NULL;    // params.itemId points here once an id is given
    float rect[4] = {0, 0, 0, 0};
    int viewIndex = -1;     // -1: no view chosen
    SceneKey sceneKey;      // index -1: no scene chosen
    ComPtr<CVideoPlaceConfig> scene;

    // The add's description; the event text is the whole command unless "e:" gave one.
    ItemAddParams& AddParams();
    // The colon field 'n' of the command (0 is the word); false when absent.
    bool Field(int n, CString& field) const;
    // The view that commands acting on a view use: max(view index, 0).
    int ActingView() const { return viewIndex < 0 ? 0 : viewIndex; }
    // Makes a view's scene the working one; E_INVALIDARG for a view number out of range.
    HRESULT ChooseView(int index);
    // The view number after the command's first ':' (S_FALSE when there is
    // none); E_INVALIDARG out of range.
    HRESULT ReadViewArgument(int& index) const;
    // With no scene chosen (index -1 or no scene object), the scene of view
    // max(view index, 0); E_FAIL when that view shows none.
    HRESULT FallBackToActingScene();
    // The view at an index when it exists; null otherwise.
    CCorvixMavrenView* View(int index) const;
};

using CommandHandler = HRESULT (*)(CommandCall& call);

// One command of the control surface: its word, the level it needs, its
// handler and the kind of its text (a text not of it is refused before the
// handler runs; an absent text is the handler's own case).
struct CommandRow {
    const wchar_t* word;
    bool orPrefix;  // also the word followed by ':' and arguments
    uint8_t level;
    CommandHandler run;
    ValueKind text{};
};
// The commands in their order of matching.
std::span<const CommandRow> MainDlgCommandRows();

namespace commands {
// Presentations and scene order.
HRESULT NewPresets(CommandCall& call);
HRESULT LoadPresets(CommandCall& call);
HRESULT SavePresets(CommandCall& call);
HRESULT DeletePreset(CommandCall& call);
HRESULT SwapPresets(CommandCall& call);
HRESULT ShiftPresets(CommandCall& call);
HRESULT ScenePresetCopy(CommandCall& call);
HRESULT ScenePresetCopyByIdx(CommandCall& call);
// Adding and removing content.
HRESULT AddCamera(CommandCall& call);
HRESULT AddGameSource(CommandCall& call);
HRESULT AddFile(CommandCall& call);
HRESULT AddScreen(CommandCall& call);
HRESULT AddUrl(CommandCall& call);
HRESULT AddItem(CommandCall& call);
HRESULT AddCollection(CommandCall& call);
HRESULT AddGroup(CommandCall& call);
HRESULT AddToGroup(CommandCall& call);
HRESULT RemoveFromGroup(CommandCall& call);
HRESULT RemoveFromGroupAll(CommandCall& call);
HRESULT RemoveSrc(CommandCall& call);
HRESULT PasteSrc(CommandCall& call);
// The view's panel, dialogs, outputs, sound, ads and the mixer.
HRESULT SrcSettings(CommandCall& call);
HRESULT SrcMoveUp(CommandCall& call);
HRESULT SrcMoveDown(CommandCall& call);
HRESULT SrcEditLabel(CommandCall& call);
HRESULT SrcEditLabelCancel(CommandCall& call);
HRESULT NewDialog(CommandCall& call);
HRESULT NewAutoDialog(CommandCall& call);
HRESULT StopSound(CommandCall& call);
HRESULT StartAds(CommandCall& call);
HRESULT StopAds(CommandCall& call);
HRESULT SendMeta(CommandCall& call);
HRESULT StartEditItem(CommandCall& call);
HRESULT StopEditItem(CommandCall& call);
HRESULT StartStream(CommandCall& call);
HRESULT StopStream(CommandCall& call);
HRESULT StartStreamVCam(CommandCall& call);
HRESULT StopStreamVCam(CommandCall& call);
HRESULT ChangeStream(CommandCall& call);
HRESULT ChangeStreamVCam(CommandCall& call);
HRESULT UpdateSrcColumn(CommandCall& call);
HRESULT RestartMixer(CommandCall& call);
HRESULT FlushCapture(CommandCall& call);

// The item of the scene a caller's number names ("0" the first); a text that
// names none is refused with E_INVALIDARG and words that say why.
HRESULT NumberedItem(CommandCall& call, CVideoPlaceConfig& scene, const CString& text, ComPtr<CVideoItem>& item);
} // namespace commands

// GUID text to a GUID; an absent text or one that does not parse is GUID_NULL.
GUID IIDFromStringOrNull(const wchar_t* text);
