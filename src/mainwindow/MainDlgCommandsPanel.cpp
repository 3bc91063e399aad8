// Commands for the view's panel, dialogs, item editing, outputs, sound,
// advertisements and the composition.
#include "app/CorvixMavrenProxy.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgCommands.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/PageCaller.h"

namespace {

// The view a panel command names after its ':' (else the acting view); null
// with 'result' E_INVALIDARG for a number out of range.
CCorvixMavrenView* ArgumentView(CommandCall& call, HRESULT& result)
{
    int index = call.ActingView();
    result = call.ReadViewArgument(index);
    if (FAILED(result)) return nullptr;
    result = S_OK;
    return call.View(index);
}

template <void (CPropsDlg::*Operation)()> HRESULT PanelOperation(CommandCall& call)
{
    HRESULT result = S_OK;
    CCorvixMavrenView* view = ArgumentView(call, result);
    if (view) (view->m_props.*Operation)();
    return result;
}

template <void (CPropsDlg::*Operation)()> HRESULT ActingPanelOperation(CommandCall& call)
{
    if (CCorvixMavrenView* view = call.View(call.ActingView())) (view->m_props.*Operation)();
    return S_OK;
}

// A dialog over the view, acting at the caller's level: a page opened by a
// caller of a lower level must not act with more than that caller may.
HRESULT PostNewDialog(CommandCall& call, bool automatic)
{
    int index = call.ActingView();
    RETURN_IF_FAILED(call.ReadViewArgument(index));
    ComPtr<CCorvixMavrenDlgUIEvent> event;
    RETURN_IF_FAILED(CCorvixMavrenDlgUIEvent::CreateInstance(event));
    event->m_kind = CCorvixMavrenDlgUIEvent::kOpenItemDialog;
    event->m_auto = automatic ? 1 : 0;
    event->m_viewId = index;
    event->m_text = call.text;
    event->m_level = call.level;
    CPageCallerScope::LimitToCaller(event->m_level, event->m_callerIdentity);
    event->m_owner = &call.dlg;
    return call.dlg.PostEvent(event.Get());
}

// 'text' or none for the commands whose argument is optional.
const wchar_t* OptionalText(const CommandCall& call) { return call.text && *call.text ? call.text : nullptr; }

} // namespace

namespace commands {

HRESULT SrcSettings(CommandCall& call) { return PanelOperation<&CPropsDlg::OpenSelectedItemProperties>(call); }
// The panel's rows run opposite to the drawing order: "up" in the drawing
// order is a row toward the end of the list.
HRESULT SrcMoveUp(CommandCall& call) { return PanelOperation<&CPropsDlg::OnMoveDown>(call); }
HRESULT SrcMoveDown(CommandCall& call) { return PanelOperation<&CPropsDlg::OnMoveUp>(call); }
HRESULT SrcEditLabel(CommandCall& call) { return ActingPanelOperation<&CPropsDlg::EditSelectedLabel>(call); }
HRESULT SrcEditLabelCancel(CommandCall& call) { return ActingPanelOperation<&CPropsDlg::CancelLabelEdit>(call); }
HRESULT UpdateSrcColumn(CommandCall& call)
{
    for (const ComPtr<CCorvixMavrenView>& view : call.dlg.m_views)
        if (view) view->m_props.FitListColumns();
    return S_OK;
}

HRESULT NewDialog(CommandCall& call) { return PostNewDialog(call, false); }
HRESULT NewAutoDialog(CommandCall& call) { return PostNewDialog(call, true); }

HRESULT StopSound(CommandCall& call)
{
    CCorvixMavrenDlg& dlg = call.dlg;
    // Told at once, not through the pages' queue: the clients let go of the audio
    // devices before the graphs go.
    if (const CAutomationHold automation{dlg.m_appEvents.GetConsumer()})
        automation->Fire_OnShowSettings(BStr(L"audio:freeresources"));
    // The meters' relay stops before the graphs it watches go.
    dlg.ReleaseAudioGraphs();
    ScopedLock lock(dlg.m_audio.lock);
    dlg.m_audio.meterTable.clear();  // the meter filters of those graphs
    return S_OK;
}

HRESULT StartAds(CommandCall& call)
{
    const HRESULT hr = call.dlg.StartAds(call.text);
    for (const ComPtr<CCorvixMavrenView>& view : call.dlg.m_views)
        if (view && view->m_created) view->UpdateWatermarkWorkspace();
    return hr;
}

HRESULT StopAds(CommandCall& call)
{
    for (const ComPtr<CCorvixMavrenView>& view : call.dlg.m_views) {
        if (!view || !view->m_created) continue;
        view->m_adOverlay.Reset();
        view->UpdateWatermarkWorkspace();
    }
    return S_OK;
}

HRESULT SendMeta(CommandCall& call)
{
    call.dlg.SendMeta(call.text);
    return S_OK;
}

HRESULT StartEditItem(CommandCall& call)
{
    int index = call.ActingView();
    RETURN_IF_FAILED(call.ReadViewArgument(index));
    CCorvixMavrenView* view = call.View(index);
    RETURN_HR_IF(E_INVALIDARG, !view || !call.text);
    if (!view->m_currentScene) {
        call.dlg.m_refusal = L"the view shows no scene: choose one first with Property(\"scene\")";
        return E_INVALIDARG;
    }
    ComPtr<CVideoItem> item;
    const CString text(call.text);
    if (text.Left(1) == L"{") {
        GUID id{};
        // A text that is no GUID answers what its parse answered.
        const HRESULT parsed = IIDFromString(text, &id);
        if (FAILED(parsed) || !view->m_currentScene->FindItemByGuid(item, id, false)) {
            call.dlg.m_refusal = L"no item of the scene shown has the id " + text;
            return FAILED(parsed) ? parsed : E_INVALIDARG;
        }
    } else {
        RETURN_IF_FAILED(NumberedItem(call, *view->m_currentScene, text, item));
    }
    if (const CAutomationHold automation{call.dlg.m_appEvents.GetConsumer()}) automation->SetVideoItem(item.Get());
    return S_OK;
}

HRESULT StopEditItem(CommandCall& call)
{
    if (const CAutomationHold automation{call.dlg.m_appEvents.GetConsumer()}) automation->SetVideoItem(nullptr);
    return S_OK;
}

HRESULT StartStream(CommandCall& call)
{
    RETURN_HR_IF_NULL(E_POINTER, call.text);
    return call.dlg.StartStream(call.text);
}
HRESULT StopStream(CommandCall& call) { return call.dlg.StopStream(OptionalText(call)); }
HRESULT StartStreamVCam(CommandCall& call)
{
    RETURN_HR_IF_NULL(E_POINTER, call.text);
    return call.dlg.StartStreamVCam(call.text);
}
HRESULT StopStreamVCam(CommandCall& call) { return call.dlg.StopStreamVCam(OptionalText(call)); }

namespace {

// The channel commands answer S_OK whatever the list did, but for a picture
// switch that failed: the caller would take the old picture for the new one.
HRESULT ChangeOutputOf(CommandCall& call, int vcam)
{
    HRESULT switchFailure = S_OK;
    call.dlg.ChangeOutput(call.text ? call.text : L"", vcam, &switchFailure);
    return switchFailure;
}

} // namespace

HRESULT ChangeStream(CommandCall& call) { return ChangeOutputOf(call, 0); }
HRESULT ChangeStreamVCam(CommandCall& call) { return ChangeOutputOf(call, 1); }

HRESULT RestartMixer(CommandCall& call) { return call.dlg.m_videoThread.Restart(); }

HRESULT FlushCapture(CommandCall& call)
{
    CCorvixMavrenView* first = call.View(0);
    IRenderEngineObject* mixer = first ? first->m_video.m_objects.watermarkWorkspace.Get() : nullptr;
    if (!mixer) return S_FALSE;
    return mixer->SetParameter(BStr(L"flushcapture").Get(), nullptr);
}

} // namespace commands
