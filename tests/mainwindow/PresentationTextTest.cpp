// The stored show after a change: the embedder hears of the change at once, and
// the text is the show as it stands whenever it is read, saved with the
// settings or left to the studio's idle moment.
#include "mainwindow/CreatedMainDlg.h"

#include <vector>

#include "common/WaitUntil.h"

namespace {

// The whole "Placements" text of the studio's registry key.
CString StoredPlacements(const wchar_t* keyPath)
{
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, keyPath, L"Placements", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS)
        return L"<missing>";
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
    if (RegGetValueW(HKEY_CURRENT_USER, keyPath, L"Placements", RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
        ERROR_SUCCESS)
        return L"<missing>";
    return text.data();
}

class PresentationText : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        ASSERT_EQ(dlg->LoadPresentation(L"<configuration><placement name=\"A\"/><placement name=\"B\"/></configuration>"),
                  S_OK);
        dlg->SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
    }
    void TearDown() override
    {
        if (dlg) dlg->SetPresentationChangedCallback(nullptr, nullptr);
        CreatedMainDlg::TearDown();
    }
    // A client switches view 0 to the second scene: a change of the show.
    void SwitchToSecondScene() { ASSERT_EQ(dlg->SetProperty(L"scene", L"1", 255), S_OK); }
    int told = 0;
};

TEST_F(PresentationText, TheChangeIsToldAtOnceAndTheTextReadIsTheShowAsItStands)
{
    SwitchToSecondScene();
    EXPECT_EQ(told, 1);
    EXPECT_GE(dlg->PresentationXml().Find(L"cur=\"1\""), 0) << dlg->PresentationXml().GetString();
    ASSERT_EQ(dlg->SetProperty(L"scenename:0", L"Studio", 255), S_OK);
    EXPECT_EQ(told, 2);
    EXPECT_GE(dlg->PresentationXml().Find(L"Studio"), 0);
}

// A save for another reason (the resolution) sends the show of the last change
// to the key: its writer writes it, no idle moment of the window needed.
TEST_F(PresentationText, ASettingsSaveWritesTheShowAsItStands)
{
    SwitchToSecondScene();
    ASSERT_EQ(dlg->SetProperty(L"resolution", L"640,360", 255), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return StoredPlacements(registry.Path()) == dlg->PresentationXml(); }))
        << StoredPlacements(registry.Path()).GetString();
    EXPECT_GE(StoredPlacements(registry.Path()).Find(L"cur=\"1\""), 0);
}

// Nobody reads it: the studio makes the text once no change has come for a moment.
TEST_F(PresentationText, TheTextIsMadeWhenTheStudioIsIdle)
{
    SwitchToSecondScene();
    EXPECT_TRUE(WaitUntil([&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return dlg->m_showText && dlg->m_showText->Join().Find(L"cur=\"1\"") >= 0;
    }));
}

} // namespace
