// Page functions that reach the network and the world outside the program:
// web content fetched without the browser's own networking and answered later
// in the calling frame, the browser's downloads and cookies, texts enciphered
// with a key of the page's identity, and web addresses opened in the system
// browser. All run at once on the calling thread.
#include <vector>

#include "app/GlobalScriptContext.h"
#include "core/StringEncryptor.h"
#include "core/StringHelpers.h"
#include "core/WebAddressOpener.h"
#include "html/AsyncDownloader.h"
#include "html/AsyncDownloaderCB.h"
#include "html/ControlHtmlDlgExternal.h"
#include "html/HtmlDialogHelpers.h"
#include "html/ScriptCall.h"
#include "interfaces/BrowserHost.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

// A signed decimal text or an integer; any other argument, or none, is 0.
int32_t NumberArgument(const ExternalCall& call, LONG index)
{
    if (index >= call.count) return 0;
    if (call.IsText(index)) return int32_t(wcstol(call.Text(index), nullptr, 10));
    return call.arguments[index].vt == VT_I4 ? call.arguments[index].lVal : 0;
}

// A text argument as it came (a null one included), anything else null.
BSTR TextOrNull(const ExternalCall& call, LONG index)
{
    return index < call.count && call.arguments[index].vt == VT_BSTR ? call.arguments[index].bstrVal : nullptr;
}

// The application's host keeps the cookies of every page; a page below full
// access changes only those of its own origin.
HRESULT Cookie(ExternalCall& call, bool set)
{
    const CHtmlAccess access = call.dialog.GetAccess();
    const bool full = access.level == CControlHtmlDlg::kFullAccess;
    ReplyLong(call.result, ChangeBrowserCookie(set, TextOrNull(call, 0), TextOrNull(call, 1), TextOrNull(call, 2),
                                               full ? nullptr : access.origin.GetString()));
    return S_OK;
}

HRESULT CryptText(ExternalCall& call, bool encrypt)
{
    CControlHtmlDlg& dialog = call.dialog;
    CStringEncryptor encryptor(dialog.m_owner ? dialog.m_owner->m_settings.m_cryptPassPhrase.GetString() : nullptr);
    if (!encryptor.IsReady()) {
        ReplyNullText(call.result);
        return S_OK;
    }
    if (dialog.m_owner && !dialog.m_owner->m_plugins.enableCrypt.load()) {
        // A copy by length: a cipher text may hold U+0000.
        BStr copy(call.Text(0), SysStringLen(call.Text(0)));
        RETURN_HR_IF(E_OUTOFMEMORY, !copy.Get());
        call.result->vt = VT_BSTR;
        call.result->bstrVal = copy.Detach();
        return S_OK;
    }
    CString key = dialog.GetAccess().identity;
    const CString salt = dialog.m_owner ? dialog.m_owner->m_settings.m_dialogKeySalt : CString(kDefaultDialogKeySalt);
    RETURN_IF_FAILED(MakeEncryptionKeyText(key, ToUtf8(salt).c_str()));
    return ReplyCipherText(encryptor, encrypt, call.Text(0), key, call.result);
}

} // namespace

// A site's page below full access reads only its own origin, as its browser
// would let it; the program's own pages read any web address.
HRESULT CHtmlExternalKinds::GetWebContent(ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    const CHtmlAccess access = dialog.GetAccess();
    const bool bound = access.level != CControlHtmlDlg::kFullAccess && access.origin != CControlHtmlDlg::kLocalOrigin;
    int32_t id = 0;
    // The answer goes through the page's context: a page shown later hears nothing of it.
    RETURN_IF_FAILED(StartWebContentDownload(call.Text(0), dialog.m_browser.Get(), call.frame, dialog.m_downloaderLock,
                                             dialog.m_downloaders, id, bound ? access.origin.GetString() : nullptr,
                                             dialog.GetScriptContext().Get()));
    ReplyLong(call.result, id);
    return S_OK;
}

HRESULT CHtmlExternalKinds::DownloadCancel(ExternalCall& call)
{
    ReplyLong(call.result, call.dialog.CancelDownload(uint32_t(wcstoul(call.Text(0), nullptr, 10))) ? 1 : 0);
    return S_OK;
}

// The page chooses where downloads land and whether the save dialog shows: a
// page with an identity needs the grant of its plug-in list for that.
HRESULT CHtmlExternalKinds::DownloadSetDetails(ExternalCall& call)
{
    if (!call.arguments) return S_FALSE;
    RETURN_IF_FAILED(PassGrantGateOfIdentity(call.dialog));
    call.dialog.m_downloads.SetDetails(call.Text(0), uint32_t(NumberArgument(call, 1)),
                                       uint32_t(NumberArgument(call, 2)));
    ReplyLong(call.result, 1);
    return S_OK;
}

HRESULT CHtmlExternalKinds::CookieSet(ExternalCall& call) { return Cookie(call, true); }
HRESULT CHtmlExternalKinds::CookieDelete(ExternalCall& call) { return Cookie(call, false); }
HRESULT CHtmlExternalKinds::EncryptString(ExternalCall& call) { return CryptText(call, true); }
HRESULT CHtmlExternalKinds::DecryptString(ExternalCall& call) { return CryptText(call, false); }

HRESULT CHtmlExternalKinds::OpenUrl(ExternalCall& call)
{
    const bool web = IsWebAddress(call.Text(0));
    OpenWebAddress(call.Text(0), call.Decimal(1, SW_SHOWNORMAL));
    ReplyBool(call.result, web);
    return S_OK;
}
