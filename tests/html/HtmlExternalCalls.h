// A dialog of a main window and its page's calls as the browser makes them, for
// the tests of the page functions grouped by topic, and what the page's browser
// journals.
#pragma once

#include <cwchar>
#include <iterator>
#include <vector>

#include "HtmlDialogTesting.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Variant.h"

// Whether the window is a popup menu's.
inline bool IsPopupMenu(HWND window)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, int(std::size(name)));
    return wcscmp(name, L"#32768") == 0;
}

class HtmlExternalCalls : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
        page = FindStandin(L"browser");
        if (page) page->ClearJournal();
    }

    // The call as the browser makes it from frame "f" (a frame id beyond 32 bits);
    // queued work runs before it returns unless the test reads the queue itself.
    HRESULT Call(CTestHtmlDlg& on, const wchar_t* name, std::vector<Variant> arguments, Variant& result,
                 bool pump = true)
    {
        const HRESULT hr = on.Callback()->OnExternalCall(BStr(name), arguments.empty() ? nullptr : arguments.data(),
                                                         LONG(arguments.size()), BStr(L"f"), 0x100000001ull,
                                                         result.Put());
        if (pump) PumpMessages();
        return hr;
    }
    HRESULT Call(const wchar_t* name, std::vector<Variant> arguments, Variant& result, bool pump = true)
    {
        return Call(dialog, name, std::move(arguments), result, pump);
    }
    // The statements the page was given to run, in order.
    std::vector<CString> Statements()
    {
        std::vector<CString> statements;
        const CString prefix = L"ExecuteScriptInFrame(";
        for (const CString& line : JournalOf(page.Get()))
            if (StringStartsWith(line, prefix)) statements.push_back(line.Mid(prefix.GetLength()));
        return statements;
    }
    bool Ran(const CString& statement)
    {
        for (const CString& line : Statements())
            if (StringStartsWith(line, statement)) return true;
        return false;
    }
    // How many lines of the page's journal hold 'text'.
    int Lines(const wchar_t* text)
    {
        int found = 0;
        for (const CString& line : JournalOf(page.Get()))
            if (line.Find(text) >= 0) ++found;
        return found;
    }

    CCorvixMavrenDlg owner;
    CTestHtmlDlg dialog{&owner};
    ComPtr<IStandinControl> page;
};
