// Page functions of files, the screen and the system: whole files as Base64,
// the frame size of a Flash movie file, the clipboard, the cursor and screen
// colours, device arrivals and removals, desktop composition and whether an
// encoder can be made.
#include <dbt.h>

#include "core/FileBase64.h"
#include "core/LocalPaths.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlgExternal.h"
#include "html/ScriptCall.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "views/SwfHeaderReader.h"

namespace {

POINT PointOf(const ExternalCall& call) { return {call.Decimal(0, 0), call.Decimal(1, 0)}; }

} // namespace

bool PageMayOpenFile(CControlHtmlDlg& dialog, const wchar_t* path)
{
    return dialog.GetAccess().level >= CControlHtmlDlg::kFullAccess || IsDriveLetterPath(path);
}

// ---- At once ----

HRESULT CHtmlExternalKinds::GetFileContent(ExternalCall& call)
{
    // Any file of the machine: a plug-in or foreign page needs its identity's grant.
    RETURN_IF_FAILED(PassGrantGateOfIdentity(call.dialog));
    return ReplyFileAsBase64(call.Text(0), call.result);
}

HRESULT CHtmlExternalKinds::GetSwfSize(ExternalCall& call)
{
    RETURN_HR_IF(E_ACCESSDENIED, !PageMayOpenFile(call.dialog, call.Text(0)));
    CSwfHeaderReader header;
    if (FAILED(header.ReadFile(call.Text(0)))) {
        call.result->vt = VT_NULL;
        return S_OK;
    }
    const SIZE size = header.PixelSize();
    return ReplyText(call.result, FormatString(L"%d,%d", int(size.cx), int(size.cy)));
}

HRESULT CHtmlExternalKinds::CopyToClipboard(ExternalCall& call)
{
    if (call.dialog.m_owner) call.dialog.m_owner->SetClipboardText(call.Text(0), CF_UNICODETEXT);
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::GetCursorPos(ExternalCall& call)
{
    POINT cursor{};
    if (!::GetCursorPos(&cursor)) {
        call.result->vt = VT_NULL;
        return S_OK;
    }
    return ReplyText(call.result, FormatString(L"%d,%d", int(cursor.x), int(cursor.y)));
}

HRESULT CHtmlExternalKinds::SetCursorPos(ExternalCall& call)
{
    const POINT point = PointOf(call);
    ReplyBool(call.result, ::SetCursorPos(point.x, point.y) != 0);
    return S_OK;
}

namespace {

// Below full access a page reads only the pixels of its own window where it is
// on top: other programs' windows are not its to see.
bool PageMayReadPixel(CControlHtmlDlg& dialog, POINT point)
{
    if (dialog.GetAccess().level >= CControlHtmlDlg::kFullAccess) return true;
    RECT own{};
    if (!dialog.m_hWnd || !::GetWindowRect(dialog.m_hWnd, &own) || !::PtInRect(&own, point)) return false;
    const HWND shown = ::WindowFromPoint(point);
    return shown && (shown == dialog.m_hWnd || ::IsChild(dialog.m_hWnd, shown));
}

} // namespace

HRESULT CHtmlExternalKinds::GetScreenPixel(ExternalCall& call)
{
    if (call.count != 0 && (call.count != 2 || !call.IsText(0) || !call.IsText(1))) return E_INVALIDARG;
    POINT point = PointOf(call);
    COLORREF colour = CLR_INVALID;
    const bool read = (call.count == 2 || ::GetCursorPos(&point)) && PageMayReadPixel(call.dialog, point);
    // A capture of the monitor taken earlier shows what was under the window
    // then: below full access the point is read as it is now.
    const bool fresh = call.dialog.GetAccess().level < CControlHtmlDlg::kFullAccess;
    if (!read || FAILED(call.dialog.GetScreenPixel(point, colour, fresh)) || colour == CLR_INVALID) {
        call.result->vt = VT_NULL;
        return S_OK;
    }
    return ReplyText(call.result, FormatString(L"%08X", unsigned(colour)));
}

HRESULT CHtmlExternalKinds::DeviceChangeSubscribe(ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    const CString frame(call.frame);
    ScopedLock lock(dialog.m_subscriberLock);
    dialog.m_deviceSubscribers.remove(frame);
    dialog.m_deviceSubscribers.push_back(frame);
    if (!dialog.m_deviceNotification) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = 32;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        dialog.m_deviceNotification = ::RegisterDeviceNotificationW(
            dialog.m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    }
    ReplyBool(call.result, dialog.m_deviceNotification != nullptr);
    return S_FALSE;
}

HRESULT CHtmlExternalKinds::DeviceChangeUnsubscribe(ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    ScopedLock lock(dialog.m_subscriberLock);
    dialog.m_deviceSubscribers.remove(CString(call.frame));
    if (dialog.m_deviceSubscribers.empty() && dialog.m_deviceNotification &&
        ::UnregisterDeviceNotification(dialog.m_deviceNotification))
        dialog.m_deviceNotification = nullptr;
    ReplyBool(call.result, dialog.m_deviceNotification == nullptr);
    return S_FALSE;
}

HRESULT CHtmlExternalKinds::GetCompositionEnabled(ExternalCall& call)
{
    using IsEnabled = HRESULT(WINAPI*)(BOOL*);
    const FARPROC function = call.dialog.m_owner ? call.dialog.m_owner->m_dwmIsCompositionEnabled : nullptr;
    if (!function) return ReplyText(call.result, L"not available");
    BOOL enabled = FALSE;
    const HRESULT hr = reinterpret_cast<IsEnabled>(reinterpret_cast<void*>(function))(&enabled);
    if (FAILED(hr)) return ReplyText(call.result, FormatString(L"error %08X", unsigned(hr)));
    return ReplyText(call.result, enabled ? L"1" : L"0");
}

// ---- On the UI thread ----

HRESULT CHtmlExternalKinds::CheckEncoderAvailHW(CControlHtmlDlg& dialog, Event& event)
{
    const HRESULT hr = dialog.CheckEncoder(event.m_text1);
    dialog.AnswerStarter(event, AsyncAnswer::Unsigned(event.m_asyncId, uint32_t(hr)));
    return hr;
}
