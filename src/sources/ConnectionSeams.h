// What connecting a source asks of the rest of the studio, in one place: the
// main window's page texts and started outputs, the screen, game and PowerPoint
// targets, the resource picture, the audio and device setters, the sync group,
// the item reloads and moves, and the content calls.
#pragma once

#include <windows.h>

#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CVideoSource;

namespace connection_seams {

// Main window services.
// The control-surface text "videoitemhtmlparams" (empty: none).
CString PageSourceHtmlParams(CCorvixMavrenDlg* owner);
// A named HTML resource ("plugin_xml:...", key in lower case) of the main
// window's pages; false when there is none.
bool LookupHtmlResource(CCorvixMavrenDlg* owner, const CString& key, CString& value);
// A started output that a type 13 source shows; false when there is none.
struct OutputVideo {
    ComPtr<IGraphBuilderEngine> graph;
    ComPtr<IRenderEngineObject> object;
    CString objectId;
    int32_t flag = 0;
};
bool FindStartedOutput(CCorvixMavrenDlg* owner, const CString& name, OutputVideo& output);

// Source set-up by type.
HRESULT RefreshScreenCaptureTarget(CVideoSource& source);  // S_FALSE: the target is gone
void UpdateSceneSourceName(CVideoSource& source);
// A window captured through the game-capture hook; nonzero ends the connection.
HRESULT ReadWindowCaptureTarget(CVideoSource& source, const CString& path);
void LookUpGameProcess(CVideoSource& source, const CString& path);
// Starts the slide show; 'screenXml' receives the "<screen/>" of its window.
HRESULT StartPowerPoint(CVideoSource& source, const CString& path, CString& screenXml);
// Decodes the source's resource picture; true when it is a picture.
bool DecodeResourcePicture(const CVideoSource& source);

// Audio and device setters.
void ApplyVolume(CVideoSource& source);
// Deinterlace, stream delay, audio delay, audio gain, then the renderer range check.
void ApplyDeviceSettings(CVideoSource& source);

// Playback position: the source's sync group; nothing happens without one.
bool HasSyncGroup(const CVideoSource& source);
int64_t SyncGraphTime(CVideoSource& source);
bool SyncAnyRunning(CVideoSource& source);
void SyncPauseAll(CVideoSource& source);
void SyncRunAll(CVideoSource& source);
void SyncSeek(CVideoSource& source, int64_t position);

// Items and content.
void ReloadLoadedItems(CVideoSource& source);
// Moves every item to the source the new path and type give; false when none could.
bool MoveItemsToNewSource(CVideoSource& source, const wchar_t* path, uint32_t type);
void RegisterNestedScene(CVideoSource& source, bool nested);
HRESULT GetContentConfiguration(CVideoSource& source, CString& configuration);
void RefreshSceneTableName(CVideoSource& source);
// A setting the show keeps changed on the source without a caller (its path
// took its content's configuration, its browser size its items' size): the
// stored show's element of every item that shows it changed (from any thread:
// carried to the window's).
void NoteKeptSettingChanged(CVideoSource& source);

} // namespace connection_seams
