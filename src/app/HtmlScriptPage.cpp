#include "app/HtmlScriptPage.h"

#include "html/ControlHtmlDlg.h"
#include "platform/BStr.h"

HRESULT LoadHtmlScriptPage(CControlHtmlDlg& control, const wchar_t* base, const wchar_t* page, int)
{
    const CString text(page ? page : L"");
    control.SetPage(text);
    if (!control.m_browser) return S_OK;
    if (text.Left(1) == L"<") return control.m_browser->LoadHtml(BStr(CString(base ? base : L"")), BStr(text));
    return control.m_browser->LoadUrl(BStr(text));
}
