// A web-page source's engine object, once made, is connected to the studio: the
// page gets its callback, the browser its configuration, and the source path
// says what to load. The grant and the page key of the source live here too.
#include <exdisp.h>
#include <ocidl.h>

#include "app/CorvixScriptDllCtx.h"
#include "app/GlobalScriptContext.h"
#include "core/KRXMLParser.h"
#include "core/PageOrigin.h"
#include "core/StringEncryptor.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/SourceGrantXml.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "scenes/VideoItem.h"
#include "sources/PageCaller.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/SourceSideFiles.h"
#include "sources/VideoItemWebBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

// Where the studio's own HTML is based when nothing else names a base.
constexpr wchar_t kLocalBaseUrl[] = L"http://127.0.0.1/";

// An "htmlurl:" path: the base before its first '*', the content after it.
HRESULT SplitHtmlUrl(const CString& path, CString& base, CString& content)
{
    const CString rest = path.Mid(path.Find(L':') + 1);
    const int star = rest.Find(L'*');
    RETURN_HR_IF(E_FAIL, star < 0);
    base = rest.Left(star);
    content = rest.Mid(star + 1);
    return S_OK;
}

// Cuts the text at its first '*' (not its first character); the rest is the configuration.
void CutConfiguration(CString& text, CString& configuration)
{
    const int star = text.Find(L'*');
    if (star > 0) {
        configuration = text.Mid(star + 1);
        text = text.Left(star);
    }
}

// An "html:" path becomes what its name stands for.
void ResolveHtmlPath(CVideoSource& source, CString& text, CString& base)
{
    CString page;
    if (source.ResolveHtmlName(text.Mid(text.Find(L':') + 1), page, base)) text = page;
}

bool IsLocalFilePath(const CString& text)
{
    return (text.GetLength() >= 3 && text[1] == L':' && text[2] == L'\\') || StringStartsWith(text, L"\\\\");
}

// The browser's configuration with the source's settings written into it.
HRESULT BuildBrowserConfiguration(ICefBrowser& browser, const CVideoSource& source, CString& configuration)
{
    BStr defaults;
    RETURN_IF_FAILED(browser.GetDefaultConfiguration(defaults.Put()));
    CKRXMLParser2 xml;
    RETURN_IF_FAILED(xml.LoadXml(defaults.ToString()));
    RETURN_IF_FAILED(xml.SetAttribute(L"file_access_from_file_urls_allowed", L"1"));
    RETURN_IF_FAILED(xml.SetAttribute(L"web_security_disabled", L"1"));
    RETURN_IF_FAILED(xml.SetAttribute(L"file_access_from_file_urls", L"1"));
    RETURN_IF_FAILED(xml.SetAttribute(L"web_security", L"0"));
    RETURN_IF_FAILED(xml.SetAttribute(L"window\\transparent", source.m_browserTransparent ? L"1" : L"0"));
    if (source.m_browserCookieFlags & kCookieUsePath)
        RETURN_IF_FAILED(xml.SetAttribute(L"cookiepath", source.m_browserCookiePath));
    if (source.m_browserCookieFlags & kCookiePersist)
        RETURN_IF_FAILED(xml.SetAttribute(L"cookiepersist", L"1"));
    if (source.m_browserCookieFlags & kCookieLocalRequestContext)
        RETURN_IF_FAILED(xml.SetAttribute(L"localrequestctx", L"1"));
    if (source.m_browser60fps) RETURN_IF_FAILED(xml.SetAttribute(L"windowless_frame_rate", L"60"));
    return xml.GetXml(configuration);
}

} // namespace

HRESULT CVideoSource::SetupWebPageSource(const CString& path)
{
    UpdateDllGrantFlag();
    m_contentSize = {0, 0};
    UpdateContentSize();

    CString base, text = path;
    if (m_engineObject && SUCCEEDED(m_engineObject->QueryInterface(IID_IWebBrowser2, m_webBrowser.PutVoid()))) {
        m_engineObject->QueryInterface(IID_IOleInPlaceObjectWindowless, m_webBrowserWindowless.PutVoid());
        UpdateBrowserWindowHandle();
        RETURN_IF_FAILED(CVideoItemWebBrowserCB::Create(this, m_webBrowserCallback));
        RETURN_IF_FAILED(m_engineObject->BindObject(BStr(CString(L"ActiveX:External")), 0,
                                                    static_cast<IDispatch*>(m_webBrowserCallback.Get())));
        if (StringStartsWith(text, L"htmlurl:")) RETURN_IF_FAILED(SplitHtmlUrl(path, base, text));
        if (!StringStartsWith(text, L"<") && base.IsEmpty()) {
            CString configuration;
            CutConfiguration(text, configuration);
            if (StringStartsWith(text, L"html:")) ResolveHtmlPath(*this, text, base);
            if (!StringStartsWith(text, L"<")) {
                Variant none;
                m_webBrowser->Navigate(BStr(text), &none, &none, &none, &none);
            }
        }
    }

    if (!m_engineObject || FAILED(m_engineObject->QueryInterface(__uuidof(ICefBrowser), m_pageBrowser.PutVoid())))
        return S_OK;
    if (!m_scriptContext) RETURN_IF_FAILED(CCorvixScriptDllCtx::CreateInstance(m_scriptContext));
    m_scriptContext->Attach(m_pageBrowser.Get());
    CString browserConfiguration;
    RETURN_IF_FAILED(BuildBrowserConfiguration(*m_pageBrowser.Get(), *this, browserConfiguration));
    RETURN_IF_FAILED(m_pageBrowser->Create(BStr(browserConfiguration)));
    if (m_pageCallback) m_pageCallback->Detach();
    RETURN_IF_FAILED(CVideoItemCefBrowserCB::Create(this, m_pageCallback));
    RETURN_IF_FAILED(m_engineObject->BindObject(BStr(CString(L"Cef:Callback")), 0,
                                                static_cast<ICefBrowserCB*>(m_pageCallback.Get())));

    // What to load: HTML text with its base, or an address.
    base.Empty();
    text = path;
    CString configuration;
    bool html = false;
    if (StringStartsWith(text, L"htmlurl:")) {
        RETURN_IF_FAILED(SplitHtmlUrl(path, base, text));
        html = true;
    } else if (StringStartsWith(text, L"<")) {
        html = true;
        base = kLocalBaseUrl;
    } else {
        CutConfiguration(text, configuration);
        if (StringStartsWith(text, L"html:")) ResolveHtmlPath(*this, text, base);
        if (StringStartsWith(text, L"<")) {
            html = true;
        } else if (IsLocalFilePath(text)) {
            CString slashed = text;
            slashed.Replace(L'\\', L'/');
            UrlEscapeString(slashed, text);
        }
    }

    // Content is the program's own only as the program or a full-access caller stored it.
    m_pageCallback->SetLocalOriginTrusted(ContentStoredAtFullAccess());
    SetPageSetting(L"Configuration", configuration);

    if (html) m_pageBrowser->LoadHtml(BStr(base), BStr(text));
    else m_pageBrowser->LoadUrl(BStr(text));
    m_pageBrowser->SetScaleFactor(m_browserZoom);
    return S_OK;
}

bool CVideoSource::ResolveHtmlName(const CString& name, CString& page, CString& base) const
{
    if (!m_owner) return false;
    CString params;
    m_owner->OpenHtmlWindow(page, name, nullptr, base, params, kLocalBaseUrl, nullptr);
    return true;
}

bool CVideoSource::MayChangePathAt(const CString& path, uint32_t type, int64_t callerLevel) const
{
    if (callerLevel >= kDllGrantLevel || path == m_item) return true;
    if (ContentIdentityOf(type, path) != GetGrantIdentity()) return true;  // another content, without the rights
    // The same content with another configuration: only a caller with the rights of the page.
    return CPageCallerScope::MayReconfigure(*this);
}

HRESULT CVideoSource::ComputeDllGrant(CString& grant) const
{
    return ComBoundary([&] {
        grant = ::ComputeDllGrant(GetGrantIdentity(), m_owner);
        return S_OK;
    });
}

void CVideoSource::UpdateDllGrantFlag()
{
    CString grant;
    m_dllGranted = SUCCEEDED(ComputeDllGrant(grant)) && grant == m_dllGrant;
}

HRESULT CVideoSource::MakePageKeyText(CString& key)
{
    {
        ScopedLock hold(m_sourceLock);
        key = m_connectedPath;
    }
    const CString salt = m_owner ? m_owner->m_settings.m_pageKeySalt : CString(kDefaultPageKeySalt);
    return MakeEncryptionKeyText(key, ToUtf8(salt).c_str());
}

CriticalSection* CVideoSource::GetOwnerLock() const
{
    return m_itemList.empty() ? nullptr : m_itemList.front()->GetOwnerLock();
}

bool CVideoSource::MayCallDlls() const
{
    if (m_owner && m_owner->m_plugins.grantAll) return true;
    if (!m_dllGranted) return false;
    // A movie plays only its own file: it leads no browser anywhere else.
    if (m_type == kSourceFlash) return true;
    if (!m_pageCallback) return false;
    // The grant is given to an address: a site its page leads the browser to
    // does not hold it.
    const CString granted = ContentPageOrigin(GetGrantIdentity());
    return !granted.IsEmpty() && m_pageCallback->ShownOrigin() == granted;
}

HRESULT CVideoSource::RequestDllGrant()
{
    // A page asks on its browser's thread: the request is told on the window's.
    if (CCorvixMavrenDlg* owner = m_owner) {
        owner->RunOnOwnerThread([window = owner, source = ComPtr<CVideoSource>(this)] {
            CString items;
            source->PropertyCall(L"itemlist", items, 1, CCorvixMavrenDlg::kFullAccess);
            return window->m_appEvents.FireAppOnEvent(L"OnDllGrantRequestForSource", items, L"");
        });
    }
    return E_ACCESSDENIED;
}
