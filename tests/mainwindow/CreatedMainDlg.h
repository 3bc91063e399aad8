// A main window made as start-up makes it (its views with their windows), with
// a registry key of the test's own and one named script page that journals the
// scripts it is given.
#pragma once

#include <memory>
#include <vector>

#include "app/GlobalScriptContext.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/BrowserHost.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"

class CreatedMainDlg : public StandinTest {
protected:
    // What a test prepares before the window is made (stored settings, scripts).
    virtual void BeforeCreate() {}
    void SetUp() override
    {
        BeforeCreate();
        HRESULT result = E_FAIL;
        dlg = std::make_unique<CCorvixMavrenDlg>(nullptr, registry.Path(), 9, TestChannel(L"created"), &result);
        ASSERT_EQ(result, S_OK);
        ASSERT_TRUE(dlg->Create(CCorvixMavrenDlg::kTemplateId));
        ComPtr<IBrowserHost> host;
        ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ComPtr<CGlobalScriptContext> context;
        ASSERT_EQ(CGlobalScriptContext::CreateInstance(context, dlg.get()), S_OK);
        ASSERT_EQ(host->CreateBrowser(context->m_page.m_browser.Put()), S_OK);
        page = ControlOf(context->m_page.m_browser.Get());
        dlg->m_plugins.namedContexts[L"test page"] = context;
    }
    void TearDown() override
    {
        if (dlg) dlg->m_plugins.namedContexts.erase(L"test page");
        if (dlg && dlg->m_hWnd) dlg->DestroyWindow();
        dlg.reset();
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        StandinTest::TearDown();
    }
    // The scripts the named page was given.
    std::vector<CString> Scripts() const
    {
        std::vector<CString> scripts;
        for (const CString& line : JournalOf(page.Get()))
            if (line.Left(14) == L"ExecuteScript(") scripts.push_back(line.Mid(14, line.GetLength() - 15));
        return scripts;
    }
    CCorvixMavrenView& View(size_t index) { return *dlg->m_views[index]; }
    CViewTransition& Transition(size_t index = 0) { return View(index).m_video.m_transition; }
    // The transition list holds "fade" ("Fade"), as the "transition" property sets it.
    void SetFadeList()
    {
        ASSERT_EQ(dlg->SetProperty(L"transition", L"<configuration><transition id=\"fade\" name=\"Fade\"/></configuration>",
                                   255),
                  S_OK);
        ASSERT_EQ(dlg->m_transitions.m_entries.count(L"fade"), 1u);
    }
    // Media files play through a graph with one video stream, of that length.
    static void ScriptMediaGraphs(const wchar_t* length)
    {
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(L"1"));
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"duration"), BStr(length));
    }

    TestRegistryKey registry{L"created"};
    std::unique_ptr<CCorvixMavrenDlg> dlg;
    ComPtr<IStandinControl> page;
};

// A render object's parameter as the engine answers it, "<none>" when it does not.
inline CString ParameterOf(IRenderEngineObject* object, const wchar_t* name)
{
    BStr value;
    if (!object || FAILED(object->GetParameter(BStr(name), value.Put()))) return L"<none>";
    return value.ToString();
}
