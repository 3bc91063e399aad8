// The HTML dialog's window options: the store of records for the windows its
// page opens, a record copied into a new dialog, the window styles its flags
// give, and the browser configuration they amend.
#include "core/KRXMLParser.h"
#include "html/ControlHtmlDlg.h"

void CControlHtmlDlg::ParseWindowParams(CHtmlWindowParams& params, const wchar_t* options)
{
    params.Parse(options);
}

void CControlHtmlDlg::SetNamedWindowParams(const CString& name, const CHtmlWindowParams& params)
{
    ScopedLock lock(m_windowParamsLock);
    m_namedWindowParams[name] = params;
}

void CControlHtmlDlg::RemoveNamedWindowParams(const CString& name)
{
    ScopedLock lock(m_windowParamsLock);
    m_namedWindowParams.erase(name);
}

void CControlHtmlDlg::SetDefaultWindowParams(const CHtmlWindowParams& params)
{
    ScopedLock lock(m_windowParamsLock);
    m_windowParams = params;
    m_windowParams.valid = 1;
}

void CControlHtmlDlg::ClearDefaultWindowParams()
{
    ScopedLock lock(m_windowParamsLock);
    m_windowParams.valid = 0;
}

bool CControlHtmlDlg::LookupWindowParams(const CString& name, CHtmlWindowParams& params)
{
    ScopedLock lock(m_windowParamsLock);
    const auto found = m_namedWindowParams.find(name);
    if (found == m_namedWindowParams.end()) return false;
    params = found->second;
    return true;
}

bool CControlHtmlDlg::ChooseWindowParams(const CString& name, CHtmlWindowParams& params)
{
    ScopedLock lock(m_windowParamsLock);
    if (LookupWindowParams(name, params)) return true;
    if (m_windowParams.valid) {
        params = m_windowParams;
        return true;
    }
    params = CHtmlWindowParams();
    return false;
}

void CControlHtmlDlg::ApplyWindowParams(const CHtmlWindowParams& params)
{
    m_initialSize = {params.cx, params.cy};
    m_minimumSize.Set({params.min_cx, params.min_cy});
    m_title = params.text;
    m_tracked = params.track;
    m_windowFlags = params.flags;
    m_timeout = params.timeout;
    m_backgroundColour = params.bkgnd;
    m_offscreen = (params.flags & kWindowOffscreen) ? 1 : 0;
    if (params.setasdefaults) SetDefaultWindowParams(params);
}

void CControlHtmlDlg::PreSubclassWindow()
{
    CCefDialog::PreSubclassWindow();
    if (!m_windowFlags) return;
    const HtmlWindowStyleChange change = HtmlWindowStyles(m_windowFlags);
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~LONG_PTR(change.removeStyle)) | LONG_PTR(change.addStyle));
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                        (exStyle & ~LONG_PTR(change.removeExStyle)) | LONG_PTR(change.addExStyle));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CControlHtmlDlg::AmendBrowserConfiguration(CString& configuration)
{
    CKRXMLParser2 document;
    if (FAILED(document.LoadXml(configuration)) && FAILED(document.CreateNew(L"configuration", L"UTF-8"))) return;
    static const wchar_t* const kSwitches[][2] = {
        {L"file_access_from_file_urls_allowed", L"1"},
        {L"web_security_disabled", L"1"},
        {L"file_access_from_file_urls", L"1"},
        {L"web_security", L"0"},
    };
    for (const auto& [name, value] : kSwitches)
        if (FAILED(document.SetAttribute(name, value))) return;
    if ((m_windowFlags & kWindowFrameRate60) && FAILED(document.SetAttribute(L"windowless_frame_rate", L"60"))) return;
    if ((m_windowFlags & kWindowExclusiveZoom) && FAILED(document.SetAttribute(L"exclusivezoom", L"1"))) return;
    CKRXMLParser2 options;
    if (SUCCEEDED(options.LoadXml(m_browserOptions))) {
        for (const wchar_t* name : {L"cookiepath", L"cookiepersist", L"localrequestctx"}) {
            CString value;
            if (options.GetAttribute(name, value) == S_OK) document.SetAttribute(name, value);
        }
    }
    CString amended;
    if (SUCCEEDED(document.GetXml(amended))) configuration = amended;
}
