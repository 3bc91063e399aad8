// Presentation files from elsewhere and under unusual names.
#include "mainwindow/CorvixMavrenDlg.h"

#include <functional>
#include <string_view>
#include <vector>

#include "common/DtdDocuments.h"
#include "common/LogCapture.h"
#include "common/ModalWindowDriver.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/CreatedMainDlg.h"
#include "scenes/VideoPlaceConfig.h"
#include "views/SelectUrlDlg.h"

namespace {

std::vector<CString> SceneNames(const CCorvixMavrenDlg& dlg)
{
    std::vector<CString> names;
    for (const auto& scene : dlg.m_scenes.m_scenes) names.push_back(scene->m_name);
    return names;
}

TEST(PresentationFile, APresentationWithADtdChangesNothing)
{
    DtdDocuments hostile;
    ScratchFolder folder;
    const CString file = folder.File(L"from elsewhere.MPres");
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.LoadPresentation(L"data\\merges.MPres"), S_OK);
    const std::vector<CString> before = SceneNames(dlg);
    for (const DtdDocument& document :
         hostile.Around(L"<configuration><placement name=\"&e;\"><item name=\"&e;\" item=\"&e;\" type=\"4\"/></placement></configuration>")) {
        SCOPED_TRACE(document.name);
        WriteFileBytes(file, ToUtf8(document.text));
        LogCapture log;
        EXPECT_TRUE(FAILED(dlg.LoadPresentation(file)));
        EXPECT_TRUE(FAILED(dlg.LoadPresentation(document.text)));
        EXPECT_EQ(SceneNames(dlg), before);
    }
    EXPECT_EQ(hostile.Connections(), 0);
}

TEST(PresentationFile, ANameWithAnEscapeIsSavedAndLoadedAsItIs)
{
    ScratchFolder folder;
    const CString file = folder.File(L"show%20final.MPres");
    CCorvixMavrenDlg original;
    ASSERT_EQ(original.LoadPresentation(L"data\\merges.MPres"), S_OK);
    ASSERT_EQ(original.SavePresentation(file), S_OK);
    EXPECT_EQ(GetFileAttributesW(folder.File(L"show final.MPres")), INVALID_FILE_ATTRIBUTES);

    CCorvixMavrenDlg copy;
    ASSERT_EQ(copy.LoadPresentation(file), S_OK);
    EXPECT_EQ(SceneNames(copy), (std::vector<CString>{L"Studio", L"Guest", L"Group"}));
    EXPECT_EQ(copy.m_scenes.m_scenes.front()->m_items.size(), 2u);
}

// File > Load presentation... and File > Save presentation... in the window:
// a file that cannot be used is told to the user in a message box, which names
// it; one that can be used shows no box.
class PresentationMenu : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        prompts = CCorvixMavrenDlg::s_menuPrompts;
        CCorvixMavrenDlg::s_menuPrompts.pickFile = [](HWND, bool, const wchar_t*, const wchar_t*, CString& path) {
            path = s_picked;
            return true;
        };
    }
    void TearDown() override
    {
        CCorvixMavrenDlg::s_menuPrompts = prompts;
        CreatedMainDlg::TearDown();
    }
    // Runs the menu command on 'file' (the file picked; the address typed where
    // the command asks for one); the text of the box it showed over the main
    // window, empty for none.
    CString RunMenu(UINT command, const CString& file)
    {
        return Told([&] { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0); }, file, dlg->m_hWnd);
    }
    // The same for any road that may ask for a file or an address, with the box
    // expected over 'over'.
    CString Told(const std::function<void()>& road, const CString& file, HWND over)
    {
        s_picked = file;
        CString told;
        HWND toldOver = nullptr;
        ModalWindowDriver* driver = nullptr;
        // The URL dialog, or a message box: a dialog window that is none of the studio's.
        const auto asks = [](HWND window) {
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            return IsWindowOf<CSelectUrlDlg>(window) ||
                   (std::wstring_view(name) == L"#32770" && !CWnd::FromHandlePermanent(window));
        };
        ModalWindowDriver answers(asks, [&](HWND window) {
            if (IsWindowOf<CSelectUrlDlg>(window)) {
                ::SetDlgItemTextW(window, CSelectUrlDlg::kUrlCombo, file);
                ::PostMessageW(window, WM_COMMAND, IDOK, 0);
                driver->Rearm();  // the box, if any, comes next
                return;
            }
            wchar_t text[512] = {};
            ::GetDlgItemTextW(window, 0xFFFF, text, 512);
            told = text;
            toldOver = ::GetWindow(window, GW_OWNER);
            ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        });
        driver = &answers;
        road();
        if (!told.IsEmpty()) {
            EXPECT_EQ(toldOver, over) << ToUtf8(told);
        }
        return told;
    }

    inline static CString s_picked;
    CCorvixMavrenDlg::MenuPrompts prompts{};
    static constexpr UINT kLoad = 32786, kSave = 32787, kAddMediaFile = 32772, kAddUrl = 32774;
};

TEST_F(PresentationMenu, AFileThatCannotBeUsedIsToldInABox)
{
    ScratchFolder folder;
    const CString broken = folder.File(L"broken.MPres"), missing = folder.File(L"missing.MPres");
    const CString readOnly = folder.File(L"kept.MPres"), good = folder.File(L"good.MPres");
    WriteFileBytes(broken, "<configuration><placement name=\"cut");
    WriteFileBytes(readOnly, "");
    ::SetFileAttributesW(readOnly, FILE_ATTRIBUTE_READONLY);
    LogCapture log;
    ASSERT_EQ(dlg->LoadPresentation(L"data\\merges.MPres"), S_OK);
    const std::vector<CString> before = SceneNames(*dlg);

    // The reason in words, the parser's with its line, as well as the code.
    const struct {
        CString file;
        const wchar_t* reason;
        const wchar_t* code;
    } loads[] = {{broken, L"the file is not a presentation: ", L"(line 1) (error 0x8007000D)."},
                 {missing, L"the file does not exist", L" (error 0x80070002)."}};
    for (const auto& load : loads) {
        const CString told = RunMenu(kLoad, load.file);
        EXPECT_NE(told.Find(L"could not be loaded from " + load.file + L": " + load.reason), -1) << ToUtf8(told);
        EXPECT_NE(told.Find(load.code), -1) << ToUtf8(told);
        EXPECT_EQ(SceneNames(*dlg), before);
    }
    EXPECT_NE(RunMenu(kSave, readOnly).Find(L"could not be saved to " + readOnly), -1);

    EXPECT_EQ(RunMenu(kSave, good), L"");
    EXPECT_EQ(RunMenu(kLoad, good), L"");
    EXPECT_EQ(SceneNames(*dlg), before);
    ::SetFileAttributesW(readOnly, FILE_ATTRIBUTE_NORMAL);
}

// File > Add Media File... and File > Add URL...: what cannot be added is told
// in a box that names it and says why; the scene stays as it was. What can be
// added shows no box.
TEST_F(PresentationMenu, AMediaFileOrAddressThatCannotBeAddedIsToldInABox)
{
    ScratchFolder folder;
    LogCapture log;
    ASSERT_TRUE(dlg->m_views[0]->m_currentScene);
    const auto items = [this] { return dlg->m_views[0]->m_currentScene->m_items.size(); };
    const size_t before = items();
    const CString missing = folder.File(L"missing.avi");
    const struct {
        UINT command;
        CString chosen;
        CString told;
    } failures[] = {
        {kAddMediaFile, missing,
         L"The media file " + missing + L" could not be added: the file does not exist (error 0x80070002)."},
        {kAddUrl, L"nowhere://", L"The address nowhere:// could not be added: the studio could not use it (error 0x80004005)."},
    };
    for (const auto& failure : failures) {
        EXPECT_EQ(RunMenu(failure.command, failure.chosen), failure.told);
        EXPECT_EQ(items(), before);
    }

    // A client's road to the same prompts shows no box.
    for (const wchar_t* command : {L"addfile", L"addurl"}) {
        const CString chosen = command == std::wstring_view(L"addfile") ? missing : CString(L"nowhere://");
        const auto road = [&] { EXPECT_EQ(dlg->Call(command, nullptr, 255), S_OK); };
        EXPECT_EQ(Told(road, chosen, dlg->m_hWnd), L"") << ToUtf8(command);
        EXPECT_EQ(items(), before);
    }

    // The second view's panel, whose view shows no scene: told over that view's
    // own window, where the user picked the file.
    const CString present = folder.File(L"present.avi");
    WriteFileBytes(present, "RIFF");
    const HWND second = ::GetAncestor(View(1).m_window, GA_ROOT);
    ASSERT_NE(second, dlg->m_hWnd);
    const auto secondPanel = [&] { View(1).m_props.AddMediaFileForUser(ItemAddParams::ForCommand(L"user_add")); };
    EXPECT_EQ(Told(secondPanel, present, second),
              L"The media file " + present +
                  L" could not be added: no scene is shown to add it to (error 0x8000FFFF).");

    ScriptMediaGraphs(L"10");
    EXPECT_EQ(RunMenu(kAddMediaFile, L"C:\\media\\clip.avi"), L"");
    EXPECT_EQ(items(), before + 1);
}

} // namespace
