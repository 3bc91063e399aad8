// Presentation files from elsewhere and under unusual names.
#include "mainwindow/CorvixMavrenDlg.h"

#include <vector>

#include "common/DtdDocuments.h"
#include "common/LogCapture.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"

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

} // namespace
