// A dialog with a main window whose page functions a test calls as the browser
// does, from frame "f", and the lines the page's browser journals.
#pragma once

#include <vector>

#include "HtmlDialogTesting.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Variant.h"

class HtmlExternalCalls : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
        page = FindStandin(L"browser");
        page->ClearJournal();
    }

    // Queued work runs before it returns.
    HRESULT Call(CTestHtmlDlg& on, const wchar_t* name, std::vector<Variant> arguments, Variant& result)
    {
        const HRESULT hr = on.Callback()->OnExternalCall(BStr(name), arguments.empty() ? nullptr : arguments.data(),
                                                         LONG(arguments.size()), BStr(L"f"), 1, result.Put());
        PumpMessages();
        return hr;
    }
    HRESULT Call(const wchar_t* name, std::vector<Variant> arguments, Variant& result)
    {
        return Call(dialog, name, std::move(arguments), result);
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
