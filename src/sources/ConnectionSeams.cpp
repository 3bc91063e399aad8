#include "sources/ConnectionSeams.h"

#include <memory>

#include "core/KRXMLParser.h"
#include "core/PictureLoader.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/SourceSettingSeams.h"
#include "sources/VideoItemPowerPoint.h"
#include "sources/VideoSource.h"

namespace connection_seams {

CString PageSourceHtmlParams(CCorvixMavrenDlg* owner) { return owner ? owner->m_pages.sourceHtmlParams : CString(); }
bool LookupHtmlResource(CCorvixMavrenDlg* owner, const CString& key, CString& value)
{
    if (!owner) return false;
    ScopedLock hold(owner->m_pages.lock);
    const auto found = owner->m_pages.html.find(key);
    if (found == owner->m_pages.html.end()) return false;
    value = found->second;
    return true;
}
bool FindStartedOutput(CCorvixMavrenDlg* owner, const CString& name, OutputVideo& output)
{
    if (!owner) return false;
    ScopedLock lock(owner->m_outputs.lock);
    const auto found = owner->m_outputs.streams.find(name);
    if (found == owner->m_outputs.streams.end()) return false;
    const COutputChannel& channel = found->second;
    output.graph = channel.graph;
    output.object = channel.replayObject;
    output.objectId = channel.replayObjectId;
    output.flag = channel.streamSchedule;
    return true;
}

HRESULT RefreshScreenCaptureTarget(CVideoSource& source) { return source.RefreshScreenCaptureTarget(); }
void UpdateSceneSourceName(CVideoSource& source) { source.UpdateSceneSourceName(); }
HRESULT ReadWindowCaptureTarget(CVideoSource& source, const CString& path)
{
    return source.ReadWindowCaptureTarget(path);
}
void LookUpGameProcess(CVideoSource& source, const CString& path) { source.LookUpGameProcess(path); }
HRESULT StartPowerPoint(CVideoSource& source, const CString& path, CString& screenXml)
{
    auto plugin = std::make_unique<CVideoItemPowerPoint>(&source);
    RETURN_IF_FAILED(plugin->Start(path));
    // The frame window around the slide show: what the source captures.
    CKRXMLParser2 screen;
    RETURN_IF_FAILED(screen.LoadXml(L"<screen/>"));
    RETURN_IF_FAILED(screen.SetAttributeInt64(L"hwnd", int64_t(reinterpret_cast<INT_PTR>(plugin->FrameWindow()))));
    RETURN_IF_FAILED(screen.GetXml(screenXml));
    source.m_plugin = std::move(plugin);
    return S_OK;
}
bool DecodeResourcePicture(const CVideoSource& source)
{
    CPictureLoader picture;
    return SUCCEEDED(source.LoadResourcePicture(picture, 0)) && !picture.IsEmpty();
}


void ApplyVolume(CVideoSource& source) { source.ApplyVolume(); }
void ApplyDeviceSettings(CVideoSource& source)
{
    source_settings::ApplyDeinterlace(source);
    source_settings::ApplyStreamDelay(source);
    source_settings::ApplyAudioDelay(source);
    source_settings::ApplyAudioGain(source);
    source.CheckVideoRendererRange();
}

bool HasSyncGroup(const CVideoSource& source) { return source.m_syncGroup.Get() != nullptr; }
int64_t SyncGraphTime(CVideoSource& source)
{
    const CVideoSync* group = source.m_syncGroup.Get();
    return group ? group->GetGraphTime() : 0;
}
bool SyncAnyRunning(CVideoSource& source)
{
    const CVideoSync* group = source.m_syncGroup.Get();
    return group && group->IsAnyRunning();
}
void SyncPauseAll(CVideoSource& source)
{
    if (CVideoSync* group = source.m_syncGroup.Get()) group->PauseAll();
}
void SyncRunAll(CVideoSource& source)
{
    if (CVideoSync* group = source.m_syncGroup.Get()) group->RunAll();
}
void SyncSeek(CVideoSource& source, int64_t position)
{
    if (CVideoSync* group = source.m_syncGroup.Get()) group->Seek(position);
}

void ReloadLoadedItems(CVideoSource& source)
{
    // A copy: a reload may change the list.
    const std::vector<CVideoItem*> items = source.m_itemList;
    for (CVideoItem* item : items)
        if (item->m_holdsSourceUse) item->ReloadSource(false);
}
bool MoveItemsToNewSource(CVideoSource& source, const wchar_t* path, uint32_t type)
{
    std::vector<ComPtr<CVideoItem>> items(source.m_itemList.begin(), source.m_itemList.end());
    ComPtr<CVideoSource> target;
    for (const ComPtr<CVideoItem>& item : items) {
        // The first item finds or makes the source of the new path; the others join it.
        if (target) {
            item->ReplaceSource(target.Get());
        } else if (SUCCEEDED(item->SetSourceByMoniker(path, type))) {
            target = item->GetSource();
        }
    }
    return target != nullptr;
}
void RegisterNestedScene(CVideoSource& source, bool nested)
{
    if (!source.m_owner) return;
    if (nested) source.m_owner->m_scenes.AddNestedScene(source.m_nestedScene.Get());
    else source.m_owner->m_scenes.RemoveNestedScene(source.m_nestedScene.Get());
}
HRESULT GetContentConfiguration(CVideoSource& source, CString& configuration)
{
    return source.CallContentGetSet(configuration, true, nullptr);
}
void RefreshSceneTableName(CVideoSource& source) { source.UpdateSceneSourceName(); }
void NoteKeptSettingChanged(CVideoSource& source)
{
    // From any thread: one found off the window's thread is carried to it.
    if (CCorvixMavrenDlg* owner = source.m_owner) owner->NoteShowChange(ShowChange::OfSource(&source));
}

} // namespace connection_seams
