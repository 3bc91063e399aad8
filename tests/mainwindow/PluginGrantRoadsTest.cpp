// A source's plug-in grant on the control surface's document roads: callers
// below full access neither bring a grant in with item XML nor read one out of
// the documents served to them; presentation files are on this machine's drives.
#include <vector>

#include "app/GlobalScriptContext.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/LocalPaths.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kGrantedPage[] = L"http://pages.example/tool.html";

class PluginGrantRoads : public StandinTest {
public:  // the roads of the table reach the fixture
    PluginGrantRoads() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"grantroads")) {}
    void SetUp() override
    {
        ASSERT_EQ(dlg.NewPresentation(), S_OK);
        dlg.m_views[0]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(0));
    }
    CString Grant() { return ComputeDllGrant(kGrantedPage, &dlg); }
    // The page item with the grant its address earns.
    CString ItemXml() { return FormatString(L"<item type=\"8\" item=\"%s\" DllGrant=\"%s\"/>", kGrantedPage, Grant()); }
    // The page's source wherever it is shown; none when no scene shows it.
    CVideoSource* PageSource()
    {
        CVideoSource* found = nullptr;
        dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
            for (const ComPtr<CVideoItem>& item : scene.m_items)
                if (item->GetSource() && item->GetSource()->m_item == kGrantedPage) found = item->GetSource();
            return !found;
        });
        return found;
    }
    HRESULT Get(const wchar_t* name, CString& value, UINT level) { return dlg.AccessProperty(name, value, 1, level); }
    HRESULT Set(const wchar_t* name, const CString& value, UINT level)
    {
        CString written(value);
        return dlg.AccessProperty(name, written, 0, level);
    }
    CString Granted(CVideoSource& source)
    {
        CString granted;
        EXPECT_EQ(source.PropertyCall(L"prop:dlldogrant", granted, 1, 10), S_OK);
        return granted;
    }
    ScratchFolder folder;
    CCorvixMavrenDlg dlg;
};

// Each road that adds or replaces sources from XML, at a page's level and at
// full access: the grant comes in at full access only.
TEST_F(PluginGrantRoads, ItemXmlBringsAGrantInAtFullAccessOnly)
{
    using Apply = HRESULT (*)(PluginGrantRoads&, const CString& itemXml, UINT level);
    struct Road {
        const wchar_t* name;
        Apply apply;
    } roads[] = {
        {L"additem", [](PluginGrantRoads& t, const CString& xml, UINT level) { return t.dlg.Call(L"additem", xml, level); }},
        {L"addcollection",
         [](PluginGrantRoads& t, const CString& xml, UINT level) { return t.dlg.Call(L"addcollection", xml, level); }},
        {L"pastesrc",
         [](PluginGrantRoads& t, const CString& xml, UINT level) {
             const HRESULT copied = t.dlg.SetClipboardSourceText(xml);
             return FAILED(copied) ? copied : t.dlg.Call(L"pastesrc", nullptr, level);
         }},
        {L"sceneconfig:",
         [](PluginGrantRoads& t, const CString& xml, UINT level) {
             return t.Set(L"sceneconfig:0", L"<placement>" + xml + L"</placement>", level);
         }},
        {L"sceneconfig",
         [](PluginGrantRoads& t, const CString& xml, UINT level) {
             return t.Set(L"sceneconfig", L"<configuration><placement>" + xml + L"</placement></configuration>", level);
         }},
        {L"loadpresets",
         [](PluginGrantRoads& t, const CString& xml, UINT level) {
             const CString file = t.folder.File(L"granted.MPres");
             WriteFileBytes(file, "<configuration><placement>" + ToUtf8(xml) +
                                      "</placement></configuration>");
             return t.dlg.Call(L"loadpresets", file, level);
         }},
    };
    for (const Road& road : roads) {
        for (const UINT level : {20u, 255u}) {
            ASSERT_EQ(dlg.NewPresentation(), S_OK);
            ASSERT_EQ(road.apply(*this, ItemXml(), level), S_OK) << road.name << " " << level;
            CVideoSource* source = PageSource();
            ASSERT_TRUE(source) << road.name;
            EXPECT_EQ(source->m_dllGrant, level == 255 ? Grant() : CString()) << road.name << " " << level;
            EXPECT_EQ(Granted(*source), level == 255 ? L"1" : L"0") << road.name << " " << level;
        }
    }
}

// The documents and copies served below full access leave the grant out; full
// access and the stored presentation keep it, and a page's own document set
// back leaves the running source granted.
TEST_F(PluginGrantRoads, ServedDocumentsCarryTheGrantAtFullAccessOnly)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    CVideoSource* source = PageSource();
    ASSERT_TRUE(source);
    const CString grant = L"DllGrant=\"" + Grant() + L"\"";
    for (const wchar_t* name : {L"sceneconfig", L"sceneconfig:0", L"sceneconfign:0", L"sceneconfigstats:0"}) {
        CString document;
        ASSERT_EQ(Get(name, document, 20), S_OK) << name;
        EXPECT_LT(document.Find(L"DllGrant"), 0) << name << ": " << document.GetString();
        ASSERT_EQ(Get(name, document, 255), S_OK) << name;
        EXPECT_GE(document.Find(grant), 0) << name;
    }
    ComPtr<CVideoItem> item(source->m_itemList.front());
    CString copy;
    ASSERT_EQ(item->PropertyCall(L"copy", copy, 1, 10), S_OK);
    EXPECT_LT(copy.Find(Grant()), 0) << copy.GetString();
    ASSERT_EQ(item->PropertyCall(L"copy", copy, 1, 255), S_OK);
    EXPECT_GE(copy.Find(grant), 0);
    dlg.BuildPresentationXml();
    EXPECT_GE(dlg.m_settings.m_placements.Find(grant), 0);  // what the program stores for itself

    CString served;
    ASSERT_EQ(Get(L"sceneconfig:0", served, 20), S_OK);
    ASSERT_EQ(Set(L"sceneconfig:0", served, 20), S_OK);
    ASSERT_EQ(PageSource(), source);
    EXPECT_EQ(source->m_dllGrant, Grant());
    EXPECT_EQ(Granted(*source), L"1");
}

// A caller below full access that points a running granted page elsewhere
// takes the grant away with the address: pointed back, it has none. Nor does
// such a caller set the script that runs in the granted page.
TEST_F(PluginGrantRoads, ARunningSourceKeepsItsGrantOnlyOnItsOwnAddress)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    const ComPtr<CVideoSource> source(PageSource());
    ASSERT_TRUE(source);
    CString served;
    ASSERT_EQ(Get(L"sceneconfig:0", served, 20), S_OK);
    CString scripted = served;
    ASSERT_EQ(scripted.Replace(L"BrowserJs=\"\"", L"BrowserJs=\"steal();\""), 1);
    ASSERT_EQ(Set(L"sceneconfig:0", scripted, 20), S_OK);
    ASSERT_EQ(PageSource(), source.Get());
    EXPECT_TRUE(source->m_browserJs.IsEmpty());
    EXPECT_EQ(Granted(*source), L"1");

    CString elsewhere = served;
    elsewhere.Replace(kGrantedPage, L"http://elsewhere.example/p.html");
    ASSERT_EQ(Set(L"sceneconfig:0", elsewhere, 20), S_OK);
    ASSERT_EQ(source->m_item, L"http://elsewhere.example/p.html");  // the running source took the address
    EXPECT_TRUE(source->m_dllGrant.IsEmpty());
    EXPECT_FALSE(source->MayCallDlls());
    ASSERT_EQ(Set(L"sceneconfig:0", served, 20), S_OK);
    ASSERT_EQ(source->m_item, kGrantedPage);
    EXPECT_EQ(Granted(*source), L"0");
    EXPECT_FALSE(source->MayCallDlls());
}

// Below full access presentations are read and written on this machine's
// drives only: a network path would open a session with the user's credentials.
TEST_F(PluginGrantRoads, PresentationFilesBelowFullAccessAreOnTheDrives)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    for (const wchar_t* path : {L"\\\\pages.example\\share\\p.MPres", L"\\\\?\\UNC\\pages.example\\share\\p.MPres",
                                L"\\\\.\\pipe\\p", L"p.MPres", L"\\\\pages.example\\share\\p.MPres|C:\\media"}) {
        EXPECT_EQ(dlg.Call(L"savepresets", path, 20), E_ACCESSDENIED) << path;
        EXPECT_EQ(dlg.Call(L"loadpresets", path, 20), E_ACCESSDENIED) << path;
        EXPECT_TRUE(PageSource()) << path;  // nothing was replaced
    }
    const CString file = folder.File(L"kept.MPres");
    ASSERT_TRUE(IsDriveLetterPath(file)) << file.GetString();
    ASSERT_EQ(dlg.Call(L"savepresets", file, 20), S_OK);
    EXPECT_NE(ReadFileBytes(file).find("DllGrant"), std::string::npos);  // a saved file keeps the grant
    ASSERT_EQ(dlg.NewPresentation(), S_OK);
    ASSERT_EQ(dlg.Call(L"loadpresets", file, 20), S_OK);
    ASSERT_TRUE(PageSource());
    EXPECT_TRUE(PageSource()->m_dllGrant.IsEmpty());
    ASSERT_EQ(dlg.Call(L"loadpresets", file, 255), S_OK);
    EXPECT_EQ(PageSource()->m_dllGrant, Grant());
}

} // namespace
