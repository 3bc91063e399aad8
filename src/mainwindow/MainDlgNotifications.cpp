// The main window's notifications to pages and automation clients, and the
// modeless state that tells an automation client a modal dialog is running.
#include <windows.h>

#include "app/CorvixMavrenProxy.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/PopupMenu.h"

HRESULT CAppEventQueue::NotifyBandwidthUsage(const wchar_t* id, const wchar_t* channel, const wchar_t* usage)
{
    return Produce({CAppEvent::kBandwidthUsage, {id, channel, usage}});
}

HRESULT CAppEventQueue::NotifyLiveStreamSelected(const wchar_t* id)
{
    return Produce({CAppEvent::kLiveStreamSelected, {id, nullptr, nullptr}});
}

HRESULT CAppEventQueue::NotifyNewFile(const wchar_t* fileInfo, int32_t flags, uint64_t duration, const wchar_t* id)
{
    return Produce({CAppEvent::kNewFile, {fileInfo, id, nullptr}, flags, duration});
}

HRESULT CAppEventQueue::NotifyRTMPCmdRecv(const wchar_t* id, const wchar_t* channel, const wchar_t* command)
{
    return Produce({CAppEvent::kRTMPCmdRecv, {id, channel, command}});
}

HRESULT CAppEventQueue::NotifySoundInputAbort(uint32_t result, const wchar_t* description)
{
    return Produce({CAppEvent::kSoundInputAbort, {description, nullptr, nullptr}, int32_t(result)});
}

LONG CCorvixMavrenDlg::EnableHtmlModeless(BOOL enable)
{
    // Only the first disable and the enable that undoes the last one are told,
    // on the window's thread (a page's file dialog runs on its browser's).
    const LONG now = enable ? InterlockedIncrement(&m_modelessCount) : InterlockedDecrement(&m_modelessCount);
    if (now != (enable ? 0 : -1)) return now;
    RunOnOwnerThread([this, enable] {
        if (const CAutomationHold automation{m_appEvents.GetConsumer()})
            automation->Fire_OnEvent(BStr(L"EnableModeless"), BStr(enable ? L"1" : L"0"), nullptr);
        return S_OK;
    });
    return now;
}

HRESULT CCorvixMavrenDlg::FireAppOnEventOnOwnThread(const wchar_t* name, const wchar_t* first, const wchar_t* second)
{
    return RunOnOwnerThread([this, name = CString(name), first = CString(first), second = CString(second)] {
        return m_appEvents.FireAppOnEvent(name, first, second);
    });
}

CModelessGuard::CModelessGuard(CCorvixMavrenDlg* dialog) : m_dialog(dialog)
{
    if (m_dialog) m_dialog->EnableHtmlModeless(FALSE);
}

CModelessGuard::~CModelessGuard()
{
    if (m_dialog) m_dialog->EnableHtmlModeless(TRUE);
}

int RunViewMenu(CCorvixMavrenDlg* dialog, HMENU menu, UINT flags, POINT at)
{
    CModelessGuard modeless(dialog);
    return RunPopupMenu(menu, flags, at.x, at.y, SafeHwnd(dialog));
}
