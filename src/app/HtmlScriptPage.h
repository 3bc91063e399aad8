// Loading a page into an HTML control the program owns (a view's properties
// page or bottom panel, a script context's hidden page).
#pragma once

#include <windows.h>

class CControlHtmlDlg;

// Gives the control its page (inline HTML under 'base', anything else an
// address) and starts loading it. Without a browser the page waits in the
// control for the browser it makes when its window opens. 'flag' is kept for
// callers that wait for the load; nothing waits yet.
HRESULT LoadHtmlScriptPage(CControlHtmlDlg& control, const wchar_t* base, const wchar_t* page, int flag);
