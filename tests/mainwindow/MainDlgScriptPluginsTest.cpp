#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

TEST(MainDlgScriptPlugins, ListsByNameTakeTheWindowsSettings)
{
    CCorvixMavrenDlg dlg;
    {
        ScopedLock lock(dlg.m_plugins.contextsLock);
        dlg.m_plugins.dllAllowUnsigned = 1;
        dlg.m_plugins.dllBaseFolder = L"C:\\plugins";
    }
    ComPtr<CGlobalScriptContext> list;
    ASSERT_EQ(dlg.GetScriptDllContext(list, nullptr, true), S_OK);
    EXPECT_EQ(list.Get(), dlg.m_plugins.publicContext.Get());
    ASSERT_EQ(dlg.GetScriptDllContext(list, L"", true, true), S_OK);
    EXPECT_EQ(list.Get(), dlg.m_plugins.internalContext.Get());

    EXPECT_EQ(dlg.GetScriptDllContext(list, L"page", false), E_INVALIDARG);
    EXPECT_TRUE(dlg.m_plugins.namedContexts.empty());
    ASSERT_EQ(dlg.GetScriptDllContext(list, L"page", true), S_OK);
    EXPECT_EQ(list->m_page.m_identity, L"page");
    EXPECT_EQ(list->m_allowUnsigned, 1);
    EXPECT_EQ(list->m_baseFolder, L"C:\\plugins");
    ComPtr<CGlobalScriptContext> again;
    ASSERT_EQ(dlg.GetScriptDllContext(again, L"page", false), S_OK);
    EXPECT_EQ(again.Get(), list.Get());
    ASSERT_EQ(dlg.GetScriptDllContext(again, L"Page", false), E_INVALIDARG);  // names are exact

    // A web-page source's list is its own: signatures required, nothing copied.
    ComPtr<CGlobalScriptContext> custom;
    ASSERT_EQ(dlg.CreateCustomDllContext(custom), S_OK);
    EXPECT_EQ(custom->m_page.m_identity, L"CustomDll");
    EXPECT_EQ(custom->m_allowUnsigned, 0);
    EXPECT_EQ(custom->m_baseFolder, L"");
}

TEST(MainDlgScriptPlugins, VersionOfAMissingDllIsTheLoadError)
{
    CCorvixMavrenDlg dlg;
    CString text;
    EXPECT_FALSE(dlg.GetScriptDllVersion(text, L"C:\\windows\\missing-plugin.dll"));
    EXPECT_EQ(text, L"load error 2");
}

} // namespace
