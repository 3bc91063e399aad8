#include "app/HtmlScriptPage.h"

#include "html/ControlHtmlDlg.h"

HRESULT LoadHtmlScriptPage(CControlHtmlDlg& control, const wchar_t* base, const wchar_t* page, int)
{
    control.SetPage(CString(page ? page : L""), base);
    return control.Navigate(0);
}
