// The browser's callbacks, each forwarded to the dialog's operation of that name
// with its texts as strings.
#include "html/CefDialog.h"

#include <utility>

#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Wnd.h"

namespace {

CString TextOf(BSTR text)
{
    return text ? CString(text, int(SysStringLen(text))) : CString();
}

HRESULT NewBstr(const CString& text, BSTR* out)
{
    *out = text.AllocSysString();
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The browser's way into the dialog. A page call may pump messages (a file
// dialog) or call out (an automation event) while no window handler of ours is
// below it: what a message or a client lets go of meanwhile (this dialog
// included) stays until the browser is done with the call. A call on the
// browser's own thread holds the dialog, whose end waits for it; one that
// comes after the end finds no dialog.
template <class Body>
HRESULT IntoDialog(const std::shared_ptr<CallbackOwner<CCefDialog>>& dialog, Body&& body) noexcept
{
    const CUnwindHold calling(true);
    const CallbackOwner<CCefDialog>::Hold held(dialog);
    if (!held) return E_UNEXPECTED;
    return ComBoundary([&] { return body(*held.Get()); });
}

// Frames and cursors: the dialog held for the call, nothing more.
template <class Body>
HRESULT ToDialog(const std::shared_ptr<CallbackOwner<CCefDialog>>& dialog, Body&& body) noexcept
{
    const CallbackOwner<CCefDialog>::Hold held(dialog);
    return held ? body(*held.Get()) : E_UNEXPECTED;
}

} // namespace

ULONG CCefDialog::CCefDialogCB::Release()
{
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT CCefDialog::CCefDialogCB::QueryInterface(REFIID, void** object)
{
    if (object) *object = nullptr;
    return E_NOTIMPL;
}

HRESULT CCefDialog::CCefDialogCB::GetExternalNames(BSTR* names)
{
    RETURN_HR_IF_NULL(E_POINTER, names);
    return IntoDialog(m_dialog, [&](CCefDialog& dialog) {
        CString text;
        const HRESULT hr = dialog.GetExternalNames(text);
        if (hr == S_OK) RETURN_IF_FAILED(NewBstr(text, names));
        return hr;
    });
}

HRESULT CCefDialog::CCefDialogCB::OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR frameName,
                                                 ULONGLONG frameId, VARIANT* result)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    return IntoDialog(
        m_dialog, [&](CCefDialog& dialog) {
            return dialog.OnExternalCall(TextOf(name), arguments, count, frameName, frameId, result);
        });
}

HRESULT CCefDialog::CCefDialogCB::OnNewWindow(BSTR url, ICefBrowser* browser, BSTR targetName, LONG unused,
                                              BSTR frame)
{
    return IntoDialog(m_dialog,
                      [&](CCefDialog& dialog) { return dialog.OnNewWindow(url, browser, targetName, unused, frame); });
}

HRESULT CCefDialog::CCefDialogCB::OnLoadStart(BSTR url)
{
    return IntoDialog(m_dialog, [&](CCefDialog& dialog) { return dialog.OnLoadStart(TextOf(url)); });
}

HRESULT CCefDialog::CCefDialogCB::OnLoadEnd(BSTR url, LONG httpStatus)
{
    return IntoDialog(m_dialog, [&](CCefDialog& dialog) { return dialog.OnLoadEnd(TextOf(url), httpStatus); });
}

HRESULT CCefDialog::CCefDialogCB::OnLoadError(BSTR url, LONG code, BSTR failedUrl, BSTR errorText)
{
    return IntoDialog(
        m_dialog, [&](CCefDialog& dialog) {
            return dialog.OnLoadError(TextOf(url), code, TextOf(failedUrl), TextOf(errorText));
        });
}

HRESULT CCefDialog::CCefDialogCB::OnTitleChange(BSTR title)
{
    return IntoDialog(m_dialog, [&](CCefDialog& dialog) { return dialog.OnTitleChange(TextOf(title)); });
}

// The interface names the MIME type before the content; the dialog the content first.
HRESULT CCefDialog::CCefDialogCB::GetResource(BSTR url, BSTR* mimeType, BSTR* content)
{
    RETURN_HR_IF(E_POINTER, !url || !mimeType || !content);
    return IntoDialog(m_dialog, [&](CCefDialog& dialog) {
        CString contentText, mimeText;
        const HRESULT hr = dialog.GetResource(TextOf(url), contentText, mimeText);
        if (FAILED(hr)) return hr;
        BStr mime(mimeText), body(contentText);
        *mimeType = mime.Detach();
        *content = body.Detach();
        return S_OK;
    });
}

HRESULT CCefDialog::CCefDialogCB::OnBeforeNavigation(BSTR url)
{
    return IntoDialog(m_dialog, [&](CCefDialog& dialog) { return dialog.OnBeforeNavigation(TextOf(url)); });
}

HRESULT CCefDialog::CCefDialogCB::OnDownloadBegin(ICefDownloadItem* download, BSTR* targetPath, LONG* mode)
{
    return IntoDialog(m_dialog, [&](CCefDialog& dialog) {
        CString path = targetPath ? TextOf(*targetPath) : CString();
        const HRESULT hr = dialog.OnDownloadBegin(download, path, mode);
        if (hr == S_OK && targetPath) {
            BSTR replaced = nullptr;
            RETURN_IF_FAILED(NewBstr(path, &replaced));
            SysFreeString(*targetPath);
            *targetPath = replaced;
        }
        return hr;
    });
}

HRESULT CCefDialog::CCefDialogCB::OnDownloadUpdate(ICefDownloadItem* download, LONG reserved1, LONG reserved2)
{
    return IntoDialog(m_dialog,
                      [&](CCefDialog& dialog) { return dialog.OnDownloadUpdate(download, reserved1, reserved2); });
}

HRESULT CCefDialog::CCefDialogCB::OnCursorChange(LONG, HCURSOR cursor)
{
    return ToDialog(m_dialog, [&](CCefDialog& dialog) { return dialog.OnCursorChange(cursor); });
}

HRESULT CCefDialog::CCefDialogCB::OnPaint(const BYTE* pixels, LONG width, LONG height)
{
    return ToDialog(m_dialog, [&](CCefDialog& dialog) { return dialog.OnPaint(pixels, width, height); });
}

HRESULT CCefDialog::CCefDialogCB::OnAcceleratedPaint(HANDLE sharedTexture, LONG, LONG width, LONG height)
{
    return ToDialog(m_dialog,
                    [&](CCefDialog& dialog) { return dialog.OnAcceleratedPaint(sharedTexture, width, height); });
}
