// Around the HTML dialog's page: where the page text points, the load and title
// callbacks and what the dialog's creator hears of them, the page's plug-in
// context, "html:" resources, and where a window.open request goes.
#include <cwctype>

#include "app/CorvixScriptDllCtx.h"
#include "core/AddressForLog.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/WebAddressOpener.h"
#include "html/AsyncDownloaderCB.h"
#include "html/ControlHtmlDlg.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {

// A window.open target that names an overlay layer or one of its named layers.
bool IsOverlayTarget(const CString& target)
{
    return target == L"overlay" || target == L"overlaym" || StringStartsWith(target, L"layer_") ||
           StringStartsWith(target, L"layerm_");
}

// Whether a text names a file of a drive or a share, as a file address or a
// path (the browser gives a page without a title its address for one): it
// spells out the folders the file lies in.
bool NamesMachineFile(const CString& text)
{
    return StartsWithNoCase(text, L"file:") || StringStartsWith(text, L"\\\\") || StringStartsWith(text, L"//") ||
           (text.GetLength() > 2 && iswalpha(text[0]) && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/'));
}

} // namespace

void CControlHtmlDlg::SetPage(const CString& page, const wchar_t* baseAddress)
{
    // Inline HTML, anything with a scheme or drive letter and network paths stay
    // as they are; everything else is a file of the program's folder.
    const bool inlineHtml = StringStartsWith(page, L"<");
    if (inlineHtml || page.Find(L':', 1) >= 1 || StringStartsWith(page, L"\\\\"))
        m_page = page;
    else
        m_page = FormatString(L"%s\\%s", CCorvixMavrenDlg::GetProgramFolder(), page);
    m_baseAddress = baseAddress ? baseAddress : L"";
    TakeFirstPageOrigin(OriginOf(inlineHtml ? (m_baseAddress.IsEmpty() ? CString(kLocalBaseAddress) : m_baseAddress)
                                            : m_page));
}

void CControlHtmlDlg::ReplaceScriptDllCtx(CCorvixScriptDllCtx* context)
{
    ScopedLock lock(m_scriptContextLock);
    if (m_scriptContext) m_scriptContext->Attach(nullptr);
    m_scriptContext = context;
    if (m_scriptContext) m_scriptContext->Attach(m_scriptContextBrowser.Get());
}

void CControlHtmlDlg::AttachScriptContextBrowser()
{
    {
        ScopedLock lock(m_scriptContextLock);
        m_scriptContextBrowser = m_browser;
        if (m_scriptContext) m_scriptContext->Attach(m_scriptContextBrowser.Get());
    }
    RenewScriptContext();
}

void CControlHtmlDlg::RenewScriptContext()
{
    ComPtr<CCorvixScriptDllCtx> context;
    if (SUCCEEDED(CCorvixScriptDllCtx::CreateInstance(context))) ReplaceScriptDllCtx(context.Get());
}

void CControlHtmlDlg::TellCreator(const wchar_t* format, const CString& text, LONG number)
{
    // The child reports to the page that opened it, while that page is shown.
    if (!m_creator || (m_creatingEvent && !m_creator->ShowsPageOf(m_creatingEvent->m_starter))) return;
    // A page acting at a foreign page's level learns no folder of the machine
    // from the pages it opens: the program's folder names the user's account.
    const bool hidden = m_creator->GetAccess().level <= kForeignAccess && NamesMachineFile(text);
    CString escaped;
    if (FAILED(EscapeScriptString(escaped, hidden ? CString() : text, ScriptQuoting::kDoubleFull))) return;
    m_creator->ExecuteScriptInFrame(FormatString(format, escaped, int(number)),
                                    m_creatingEvent ? m_creatingEvent->m_frameName.Get() : nullptr);
}

HRESULT CControlHtmlDlg::OnLoadStart(const CString& url)
{
    // The foreign mark comes first: a plug-in or page call made while the new
    // page starts already acts as that page.
    MarkPageOrigin(url);
    // Work the previous page started acts no higher than this one, and reports to it no more.
    ++m_pageCount;
    // The eyedropper hears the pointer anywhere on the desktop: it ends with the page that started it.
    StopEyedropper();
    // Plug-in answers meant for the previous page find its context detached.
    RenewScriptContext();
    // Web content the previous page asked for is not fetched for the next.
    EndWebContentDownloads(m_downloaderLock, m_downloaders);
    TellCreator(L"OnDialogLoadStart(\"%s\");", url);
    return CCefDialog::OnLoadStart(url);
}

HRESULT CControlHtmlDlg::OnLoadEnd(const CString& url, LONG status)
{
    if (m_loaded) ::SetEvent(m_loaded.Get());
    TellCreator(L"OnDialogLoadEnd(\"%s\", %d);", url, status);
    return S_OK;
}

HRESULT CControlHtmlDlg::OnLoadError(const CString& url, LONG code, const CString& failedUrl, const CString& text)
{
    // The page chose these texts: no credentials and no line of their own in the log.
    LogPrintf(L"html dialog OnLoadError, Url: %s, code: %d, furl: %s, err: %s\n", AddressForLog(url), int(code),
              AddressForLog(failedUrl), EscapeControlChars(text));
    if (m_loaded) ::SetEvent(m_loaded.Get());
    return S_OK;
}

HRESULT CControlHtmlDlg::OnTitleChange(const CString& title)
{
    TellCreator(L"OnDialogTitleChange(\"%s\");", title);
    return S_OK;
}

HRESULT CControlHtmlDlg::OnBeforeNavigation(const CString& url)
{
    TellCreator(L"OnDialogBeforeNavigation(\"%s\");", url);
    return CCefDialog::OnBeforeNavigation(url);
}

HRESULT CControlHtmlDlg::GetResource(const CString& url, CString& content, CString& mimeType)
{
    // The browser's thread: the studio is held for the call, as a page row holds it.
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(m_owner.GetLifetime());
    RETURN_HR_IF(E_FAIL, !studio);
    return studio.Get()->GetDialogHtmlResource(url, mimeType, content);
}

HRESULT CControlHtmlDlg::OnNewWindow(BSTR address, ICefBrowser* browser, BSTR targetName, LONG, BSTR frame)
{
    // The browser's thread: the studio is held while the layer or the window is made for it.
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(m_owner.GetLifetime());
    CCorvixMavrenDlg* const owner = studio.Get();
    if (!address || !browser || !targetName || !owner) return 1;
    const CString url(address, int(::SysStringLen(address)));
    const CString target(targetName);
    CHtmlWindowParams params;
    const bool hasParams = ChooseWindowParams(target, params);
    if (IsOverlayTarget(target))
        return SUCCEEDED(CCorvixMavrenOverlayLayer::Open(owner, target, browser, m_hWnd, nullptr, params)) ? 0 : 1;

    const bool childDialog = (!target.IsEmpty() && target != L"_blank" && !(params.flags & kWindowExternalPopup)) ||
                             url == L"about:blank";
    if (!childDialog) {
        OpenWebAddress(url, hasParams ? params.showcmd : SW_SHOWNORMAL);
        return 1;
    }

    ComPtr<CHtmlUIEvent> event;
    RETURN_IF_FAILED(CHtmlUIEvent::Create(event));
    event->m_kind = kNewWindowEvent;
    event->m_starter = Starter();
    RETURN_IF_FAILED(event->SetCaller(frame));
    event->m_text2 = BStr(target);
    auto child = std::make_unique<CControlHtmlDlg>(this, owner);
    child->m_opener = this;
    child->m_openerFrame = BStr(CString(frame));
    child->m_openedBy = event->m_starter;
    CopyAccessTo(*child);
    // The popup acts as the page it opens before the browser reports that page.
    child->MarkPageOrigin(url);
    child->m_windowName = target;
    if (hasParams) {
        child->ApplyWindowParams(params);
        if (params.nopopups) return 0;  // the event and the dialog go with it
    }
    child->m_offscreen = (child->m_windowFlags & kWindowOffscreen) ? 1 : 0;
    child->AttachBrowser(browser);
    event->m_ownedObject = std::move(child);
    return SUCCEEDED(PostUIEvent(event.Get())) ? 0 : E_FAIL;
}

HRESULT CControlHtmlDlg::CHtmlUIEvent::SetCaller(BSTR frameName)
{
    BStr copy;
    if (frameName) {
        copy = BStr(frameName, ::SysStringLen(frameName));
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, copy.Get());
    }
    m_frameName = std::move(copy);
    return S_OK;
}

HRESULT CControlHtmlDlg::OpenNamedWindow(CHtmlUIEvent* event)
{
    if (!event->m_ownedObject) return E_UNEXPECTED;
    std::unique_ptr<CControlHtmlDlg> window(static_cast<CControlHtmlDlg*>(event->m_ownedObject.release()));
    const CString name = event->m_text2.ToString();
    EraseChildWindow(name);
    window->m_viewIndex = m_viewIndex;
    window->m_auto = 0;
    if (!window->Create(kTemplateId, this)) return S_OK;
    window->ShowWindow(SW_SHOW);
    ScopedLock lock(m_windowParamsLock);
    m_childWindows[name] = window.release();
    return S_OK;
}

void CControlHtmlDlg::EraseChildWindow(const CString& name)
{
    CControlHtmlDlg* erased = nullptr;
    {
        ScopedLock lock(m_windowParamsLock);
        const auto found = m_childWindows.find(name);
        if (found == m_childWindows.end()) return;
        erased = found->second;
        m_childWindows.erase(found);
    }
    DiscardWindow(erased);
}

void CControlHtmlDlg::DiscardWindow(CControlHtmlDlg* window)
{
    if (!window) return;
    // No longer anyone's: it tells its opener nothing more, and outlives it if it must.
    window->m_opener = nullptr;
    window->m_creator = nullptr;
    if (window->m_hWnd) window->DestroyWindow();
    window->DeleteWhenUnwound();
}
