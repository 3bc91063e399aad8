// The stored show after a change: the embedder hears of the change at once, and
// the text is the show as it stands whenever it is read, saved with the
// settings or left to the studio's idle moment.
#include "mainwindow/CreatedMainDlg.h"

#include <string>
#include <vector>

#include "common/TestFiles.h"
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
        CString text;
        if (dlg->m_showText) dlg->m_showText->Join(text);
        return text.Find(L"cur=\"1\"") >= 0;
    }));
}

std::string Utf8Of(const CString& text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// The stored show, a client's read of the show and of a scene, and a file saved from it, of a
// show of every kind of element and of values that need escaping (groups,
// presets, effects, a source's and a page's properties, a camera record), in
// both formats, are the texts the studio made with the platform's document:
// the fixtures were written by it.
TEST_F(PresentationText, TheStoredReadAndSavedShowAreTheTextsThePlatformsDocumentMade)
{
    const ScratchFolder scratch;
    for (const wchar_t* format : {L"0", L"1"}) {
        ASSERT_EQ(dlg->SetProperty(L"experimental:presformat", format, 255), S_OK);
        ASSERT_EQ(dlg->LoadPresentation(L"data\\stored-text.MPres"), S_OK);
        CString read, scene;
        ASSERT_EQ(dlg->AccessProperty(L"sceneconfig", read, 1, 255), S_OK);
        ASSERT_EQ(dlg->AccessProperty(L"sceneconfig:0", scene, 1, 255), S_OK);
        const CString saved = scratch.File(CString(L"saved-") + format + L".MPres");
        ASSERT_EQ(dlg->SavePresentation(saved), S_OK);
        const struct {
            const wchar_t* fixture;
            std::string made;
        } texts[] = {{L"stored", Utf8Of(dlg->PresentationXml())}, {L"read", Utf8Of(read)}, {L"scene", Utf8Of(scene)}, {L"saved", ReadFileBytes(saved)}};
        for (const auto& text : texts) {
            const CString fixture = CString(L"data\\stored-text-") + text.fixture + L"-" + format + L".xml";
            EXPECT_EQ(text.made, ReadFileBytes(fixture)) << fixture.GetString();
        }
    }
}

} // namespace
