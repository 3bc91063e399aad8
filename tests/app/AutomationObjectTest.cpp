// The automation object: its own options before the main window, the main
// window it makes on "visible", visibility by view, the "winapi:" commands, the
// interface ids and the script plug-in calls. The main window runs on the
// stand-ins with a registry key of the test's own.
#include "app/CorvixMavrenProxy.h"

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/CorvixMavrenVideoItem.h"
#include "app/CorvixScriptDllPropertyBag.h"
#include "common/FreedMemoryQuarantine.h"
#include "common/LogCapture.h"
#include "common/ModalWindowDriver.h"
#include "common/RecordingSink.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlg.h"
#include "interfaces/AudioMixer.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/MainDlgTesting.h"
#include "platform/BstrArray.h"
#include "platform/Variant.h"
#include "sources/SourceAudio.h"
#include "sources/VideoSource.h"
#include "../html/FakeFileDialog.h"
#include "ClientTesting.h"

namespace {

class AutomationObject : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CCorvixMavrenProxy::CreateInstance(nullptr, IID_ICorvixMavren, client.PutVoid()), S_OK);
        object = static_cast<CCorvixMavrenProxy*>(client.Get());
        ASSERT_EQ(Put(L"registrykey", registry.Path()), S_OK);
        ASSERT_EQ(Put(L"vcamchannel", TestChannel(L"automation")), S_OK);
    }
    void TearDown() override
    {
        client.Reset();
        StandinTest::TearDown();
    }
    HRESULT Put(const wchar_t* name, const wchar_t* value) { return client->put_Property(BStr(name), BStr(value)); }
    CString Get(const wchar_t* name, HRESULT expected = S_OK)
    {
        BStr value;
        EXPECT_EQ(client->get_Property(BStr(name), value.Put()), expected) << name;
        return value.ToString();
    }
    // The object of the scene's item 'index', as "startedititem" chooses it.
    ComPtr<ICorvixMavrenVideoItem> EditedItem(const wchar_t* index)
    {
        ComPtr<IUnknown> current;
        ComPtr<ICorvixMavrenVideoItem> item;
        EXPECT_EQ(client->CallFunc(BStr(L"startedititem"), BStr(index)), S_OK);
        EXPECT_EQ(client->get_VideoItem(current.Put()), S_OK);
        if (current) {
            EXPECT_EQ(current.As(item), S_OK);
        }
        return item;
    }
    HRESULT Interface(const wchar_t* id, ComPtr<IUnknown>& out)
    {
        return client->get_Interface(BStr(id), out.Put());
    }
    // A recording sink advised through the client's connection point.
    ComPtr<CRecordingSink> AdviseSink()
    {
        ComPtr<CRecordingSink> sink = AdviseRecordingSink(client.Get());
        EXPECT_TRUE(sink);
        return sink;
    }
    // A sink whose first event 'dispid' lets go of the client, noting whether
    // 'window' still stood in the handler.
    ComPtr<CRecordingSink> AdviseSinkThatLetsGo(DISPID dispid, HWND window, bool& windowInHandler)
    {
        const ComPtr<CRecordingSink> sink = AdviseSink();
        sink->onInvoke = [this, sink = sink.Get(), dispid, window, &windowInHandler] {
            if (!client || sink->calls.back().dispid != dispid) return;
            client.Reset();
            windowInHandler = ::IsWindow(window) != FALSE;
        };
        return sink;
    }

    // Runs what the thread's queue holds; true once 'window' is gone.
    static bool PumpUntilGone(HWND window)
    {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        return !::IsWindow(window);
    }
    // The studio shown with its bottom panel page, what start-up queued run: the
    // page's browser, and the main window in 'window'.
    ComPtr<IStandinControl> ShowPanelPage(HWND& window)
    {
        EXPECT_EQ(Put(L"enablehtmlpanel", L"1"), S_OK);
        EXPECT_EQ(Put(L"visible", L"1"), S_OK);
        CCorvixMavrenDlg* main = object->MainWindow();
        if (!main) return nullptr;
        window = main->m_hWnd;
        PumpUntilGone(window);
        return ControlOf(main->m_views.at(0)->m_html.m_browser.Get());
    }

    TestRegistryKey registry{L"automation"};
    ComPtr<ICorvixMavren> client;
    CCorvixMavrenProxy* object = nullptr;
};

TEST_F(AutomationObject, OptionsWaitForTheMainWindowWhichVisibleMakesAndFreezesThem)
{
    EXPECT_EQ(Get(L"visible"), CString(L"0"));
    Get(L"scene", E_UNEXPECTED);
    EXPECT_EQ(Put(L"resolution", L"640,360"), S_FALSE);
    EXPECT_EQ(Put(L"resolution", L"800,600"), S_FALSE);
    EXPECT_EQ(Put(L"EnableCopyF", L"0"), S_OK);
    EXPECT_EQ(Get(L"enablecopyf"), CString(L"0"));
    EXPECT_EQ(Put(L"enablehtmlpanel", L"7"), S_OK);
    EXPECT_EQ(Get(L"enablehtmlpanel"), CString(L"1"));
    EXPECT_EQ(object->StartupFlags(), uint32_t(CCorvixMavrenDlg::kFlagNoCopyFilter | CCorvixMavrenDlg::kFlagW8MipMaps |
                                                CCorvixMavrenDlg::kFlagHtmlPanel));
    EXPECT_EQ(object->MainWindow(), nullptr);

    ASSERT_EQ(Put(L"VISIBLE", L"1"), S_OK);
    CCorvixMavrenDlg* window = object->MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_appEvents.GetConsumer(), object);
    EXPECT_EQ(window->m_views.size(), 2u);
    EXPECT_EQ(Get(L"visible:0"), CString(L"1"));
    EXPECT_EQ(Put(L"visible:0", L"0"), S_OK);
    EXPECT_EQ(Get(L"Visible"), CString(L"0"));
    Get(L"visible:2", E_INVALIDARG);
    EXPECT_EQ(Put(L"visible:2", L"1"), E_INVALIDARG);

    // The pending writes ran in order; the options are frozen now.
    EXPECT_EQ(Get(L"resolution"), CString(L"800,600"));
    EXPECT_EQ(Put(L"registrykey", L"Software\\Elsewhere"), E_UNEXPECTED);
    EXPECT_EQ(Get(L"registrykey"), registry.Path());
    EXPECT_EQ(Put(L"resolution", L"1280,720"), S_OK);
    EXPECT_EQ(Get(L"resolution"), CString(L"1280,720"));
}

// The words of the last failed call, as a v-table client reads them.
CString ErrorDescription()
{
    ComPtr<IErrorInfo> info;
    if (::GetErrorInfo(0, info.Put()) != S_OK || !info) return CString();
    BStr description;
    info->GetDescription(description.Put());
    return description.ToString();
}

// Before "visible" a name the studio serves waits for the window (a read or a
// command is refused with what to do first, a write is kept); a name it does
// not serve is refused as it is afterwards. Every refusal carries its words.
TEST_F(AutomationObject, BeforeVisibleServedNamesWaitAndUnknownNamesAnswerAsAfterwards)
{
    const auto call = [&](wchar_t kind, const wchar_t* name) {
        if (kind == L'g') {
            BStr value;
            return client->get_Property(BStr(name), value.Put());
        }
        if (kind == L'p') return Put(name, L"640,360");
        return client->CallFunc(BStr(name), BStr(L""));
    };
    const struct {
        wchar_t kind;  // g: read, p: write, c: command
        const wchar_t* name;
        HRESULT before, after;
        const wchar_t* words;  // in the refusal before "visible"
    } cases[] = {
        {L'g', L"version", E_UNEXPECTED, S_OK, L"set Property(\"visible\") first"},
        {L'c', L"savepresets", E_UNEXPECTED, E_INVALIDARG, L"set Property(\"visible\") first"},
        {L'g', L"nosuchname", E_NOTIMPL, E_NOTIMPL, L"Property \"nosuchname\" (read): no such property"},
        {L'p', L"nosuchname", E_NOTIMPL, E_NOTIMPL, L"Property \"nosuchname\" (write): no such property"},
        {L'c', L"nosuchcommand", E_NOTIMPL, E_NOTIMPL, L"CallFunc \"nosuchcommand\" with \"\": no such command"},
        {L'p', L"resolution", S_FALSE, S_OK, nullptr},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(call(row.kind, row.name), row.before) << row.name;
        if (row.words) {
            EXPECT_NE(ErrorDescription().Find(row.words), -1) << row.name;
        }
    }
    // A command is known by its word after the modifiers, whatever its arguments hold.
    EXPECT_EQ(call(L'c', L"v:0|tr:fade|addurl:http://host/?a|b"), E_UNEXPECTED);
    EXPECT_EQ(call(L'c', L"v:0|nosuchcommand|addurl"), E_NOTIMPL);
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    for (const auto& row : cases) EXPECT_EQ(call(row.kind, row.name), row.after) << row.name;
    // Afterwards a start-up option is fixed, and says so; a property of the
    // window that cannot be written now is no start-up option.
    EXPECT_EQ(Put(L"RegistryKey", L"Software\\Other"), E_UNEXPECTED);
    EXPECT_NE(ErrorDescription().Find(L"\"RegistryKey\" (write): a start-up option"), -1)
        << ErrorDescription().GetString();
    EXPECT_EQ(Put(L"game:controloverlay", L"1"), E_UNEXPECTED);
    EXPECT_EQ(ErrorDescription().Find(L"start-up option"), -1) << ErrorDescription().GetString();

    // Through IDispatch the refusal is an exception with the code and the words.
    Variant name(L"nosuchname");
    DISPPARAMS parameters{&name, nullptr, 1, 0};
    Variant result;
    EXCEPINFO exception{};
    IDispatch* dispatch = client.Get();
    EXPECT_EQ(dispatch->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &parameters, result.Put(),
                               &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_NOTIMPL);
    EXPECT_NE(CString(exception.bstrDescription).Find(L"\"nosuchname\""), -1);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrHelpFile);
}

// A load or an add the studio refuses tells the client why, in the words the
// window's box shows, with the parser's reason and line; the codes stay.
TEST_F(AutomationObject, RefusedLoadsAndAddsSayWhatWasWrong)
{
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    ScratchFolder folder;
    const struct {
        const char* document;
        std::vector<const wchar_t*> words;
    } cases[] = {
        {"<configuration>\n<placement name=\"cut", {L"the file is not a presentation: ", L"(line "}},
        {"<?xml version=\"1.0\"?>\n<show><placement/></show>", {L"its root element is <show>"}},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<configuration/>", {L"the file is not a presentation: ", L"(line "}},
        {"<!DOCTYPE configuration [<!ENTITY e SYSTEM \"file:///C:/windows/win.ini\">]>\n<configuration>&e;</configuration>",
         {L"(DTD) is not accepted"}},
    };
    for (const auto& c : cases) {
        const CString file = folder.File(L"show.MPres");
        WriteFileBytes(file, c.document);
        EXPECT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(file)), HRESULT(0x8007000D)) << c.document;
        const CString words = ErrorDescription();
        for (const wchar_t* part : c.words) EXPECT_NE(words.Find(part), -1) << ToUtf8(words);
        EXPECT_EQ(words.Find(L"Invalid data"), -1) << ToUtf8(words);
    }
    // Given as text, the document is read by the DOM, whose words may end in a
    // line of their own: the line is told once.
    EXPECT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(L"<configuration>\n<placement")), HRESULT(0x8007000D));
    const CString words = ErrorDescription();
    EXPECT_NE(words.Find(L"the text is not a presentation: "), -1) << ToUtf8(words);
    EXPECT_FALSE(std::regex_search(words.GetString(), std::wregex(L" line [0-9]+ \\(line "))) << ToUtf8(words);
    const CString missing = folder.File(L"missing.mp4");
    const HRESULT added = client->CallFunc(BStr(L"addfile"), BStr(missing));
    EXPECT_TRUE(FAILED(added));
    EXPECT_NE(added, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << "the code stays the add's own";
    EXPECT_NE(ErrorDescription().Find(L": the file does not exist ("), -1) << ToUtf8(ErrorDescription());
    // The words belong to the call that failed: the next refusal has its own,
    // also one the studio's window never hears of.
    EXPECT_EQ(client->CallFunc(BStr(L"nosuchcommand"), BStr(L"")), E_NOTIMPL);
    EXPECT_EQ(ErrorDescription().Find(L"the file does not exist"), -1);
    EXPECT_TRUE(FAILED(client->CallFunc(BStr(L"addfile"), BStr(missing))));
    EXPECT_EQ(client->CallFunc(BStr(L"winapi:setpos"), BStr(L"no window")), E_INVALIDARG);
    EXPECT_EQ(ErrorDescription().Find(L"the file does not exist"), -1) << ToUtf8(ErrorDescription());
}

// What a client writes before "visible" is applied once start-up has loaded the
// show: a scene's name and the scene shown hold. A kept write the studio then
// refuses is told in the log.
TEST_F(AutomationObject, WritesBeforeVisibleHoldOverTheShowStartUpLoads)
{
    EXPECT_EQ(Put(L"scenename:1", L"Interview"), S_FALSE);
    EXPECT_EQ(Put(L"scene", L"1"), S_FALSE);
    EXPECT_EQ(Put(L"scenetransitiontime:0", L"slow"), S_FALSE);
    LogCapture log;
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    EXPECT_EQ(Get(L"scenename:1"), CString(L"Interview"));
    EXPECT_EQ(Get(L"scene"), CString(L"1"));
    EXPECT_NE(log.Text().find(L"A write kept until the studio was made failed: Property \"scenetransitiontime:0\" "
                              L"(write): \"slow\" is not a time"),
              std::wstring::npos)
        << ToUtf8(log.Text().c_str());
}

// A call that would do nothing, or something other than it names, is refused
// in words and changes nothing; "scene" -1 is no such call: the view shows none.
TEST_F(AutomationObject, CallsThatWouldDoNothingAreRefusedInWords)
{
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"),
                               BStr(L"<configuration><placement name=\"A\"><item id=\"{17E40000-0000-0000-0000-"
                                    L"0000000000E1}\" type=\"1\" item=\"a.mp4\"/><item id=\"{17E40000-0000-0000-"
                                    L"0000-0000000000E2}\" type=\"12\"><placement/></item></placement>"
                                    L"<placement name=\"B\"/></configuration>")),
              S_OK);
    const CString show = Get(L"sceneconfig");
    const CString time = Get(L"transitiontime");
    const CString otherSceneId = Get(L"sceneid:1");
    enum Call { kCommand, kWrite, kRead };
    const struct {
        Call call;
        const wchar_t* name;
        const wchar_t* value;
        CString words;
        HRESULT hr = E_INVALIDARG;
    } refusals[] = {
        {kCommand, L"deletepreset", L"7", L"there is no scene 7 to delete: the studio has 2 scenes, numbered from 0"},
        {kCommand, L"deletepreset", L"iguests", L"there is no scene iguests to delete"},
        {kCommand, L"deletepreset", L"Scene 1", L"\"Scene 1\" names no scene: a scene is named by its number (from 0)"},
        {kWrite, L"scene", L"abc", L"\"abc\" names no scene"},
        {kWrite, L"scenetransitiontime:0", L"slow", L"\"slow\" is not a time: a whole number of milliseconds is"},
        {kWrite, L"scenepresettransitiontime:0", L"", L"\"\" is not a time"},
        {kWrite, L"transitiontime", L"soon", L"\"soon\" is not a time"},
        {kCommand, L"addurl", L"http://", L"\"http://\" is no address: it names no server or file"},
        {kCommand, L"addurl", L"", L"\"\" is no address"},
        {kCommand, L"removesrc", L"{17E40000-0000-0000-0000-0000000000FF}", L"no item of the studio has the id {17E4"},
        {kCommand, L"removesrc", L"abc", L"\"abc\" is no item of the scene: it has 2, numbered from 0"},
        {kCommand, L"removesrc", L"2", L"\"2\" is no item of the scene"},
        {kCommand, L"startedititem", L"abc", L"\"abc\" is no item of the scene: it has 2, numbered from 0"},
        {kCommand, L"startedititem", L"{17E40000-0000-0000-0000-0000000000FF}",
         L"no item of the scene shown has the id {17E40000-0000-0000-0000-0000000000FF}"},
        // A text begun as an id that does not parse answers what the parse answered.
        {kCommand, L"startedititem", L"{17E40000-0000-0000-0000-0000000000ZZ}",
         L"no item of the scene shown has the id {17E40000-0000-0000-0000-0000000000ZZ}", CO_E_IIDSTRING},
        // A scene named by a text that is no number, or one that is not there.
        {kCommand, L"shiftpresets", L"0,9", L"there is no scene 9: the studio has 2 scenes, numbered from 0"},
        {kCommand, L"shiftpresets", L"abc,1", L"\"abc\" names no scene"},
        {kCommand, L"shiftpresets", L"2abc,1", L"\"2abc\" names no scene"},
        {kCommand, L"shiftpresets", L"0 1", L"\"0 1\" is not two scenes: give them as \"a,b\""},
        {kCommand, L"swappresets", L"0,-1", L"scene -1 is none: name one of the studio's 2 scenes"},
        {kCommand, L"swappresets", L"iguests,0", L"there is no scene iguests"},
        {kCommand, L"swappresets", L"1,{17E40000-0000-0000-0000-0000000000FF}",
         L"no scene has the id {17E40000-0000-0000-0000-0000000000FF}", HRESULT(0x80040230)},  // the look-up's own
        {kCommand, L"s:abc|addurl", L"http://127.0.0.1/a.html", L"\"abc\" names no scene"},
        {kCommand, L"s:5|scenepresetcopybyidx", L"1,0", L"there is no scene 5: the studio has 2 scenes"},
        {kCommand, L"scenepresetcopybyidx", L"1,0", L"it needs a scene chosen before it, by \"s:\" and the scene"},
        {kCommand, L"s:0|scenepresetcopybyidx", L"abc,0",
         L"\"abc,0\" holds a piece that is not a number: \"scenepresetcopybyidx\" takes 2 numbers"},
        {kCommand, L"s:0|scenepresetcopybyidx", L"1,0", L"is not two preset numbers of the scene"},
        // Items a grouping names that the scene does not have, or cannot be grouped so.
        {kCommand, L"removefromgroup", L"{17E40000-0000-0000-0000-0000000000FF}",
         L"the scene has no item with the id {17E40000-0000-0000-0000-0000000000FF}"},
        {kCommand, L"addtogroup", L"{17E40000-0000-0000-0000-0000000000E1},{17E40000-0000-0000-0000-0000000000FE}",
         L"the scene has no item with the id {17E40000-0000-0000-0000-0000000000FE}"},
        {kCommand, L"addtogroup", L"{17E40000-0000-0000-0000-0000000000E1}",
         L"\"addtogroup\" puts the items named into the one group named among them"},
        {kCommand, L"removefromgroup", L"", L"no item is named"},
        // A scene's id must tell it from every other; a preset is named by one of the scene's.
        {kWrite, L"sceneid:0", L"abc", L"\"abc\" is no id: \"sceneid:\" takes an id: a GUID in braces"},
        {kWrite, L"sceneid:0", otherSceneId, L"scene 1 has the id " + otherSceneId + L" already"},
        {kWrite, L"sceneremovepreset:0", L"{17E40000-0000-0000-0000-0000000000FF}",
         L"the scene has no preset {17E40000-0000-0000-0000-0000000000FF}: a preset is named by its id"},
        {kWrite, L"sceneremovepreset:0", L"abc", L"\"abc\" is no id: \"sceneremovepreset:\" takes an id: a GUID"},
        {kWrite, L"scenepreset:0", L"{17E40000-0000-0000-0000-0000000000FF}",
         L"the scene has no preset {17E40000-0000-0000-0000-0000000000FF}: a preset is named by its id"},
        {kWrite, L"presproperty:page", L"x", L"the name needs a group and a key after it, each after a ':'"},
        {kRead, L"scenecanaddgroup:1", L"", L"the question names the scene and the items after the name"},
        {kWrite, L"transition", L"<configuration><transition id=\"a\"", L"the text is not a list of effects: "},
        {kCommand, L"addfile", L"", L"an empty text names no file: \"addfile\" takes a file's path"},
        {kCommand, L"swappresets", L"1,1", L"\"1,1\" names scene 1 twice"},
        {kWrite, L"scenepresettransitionfunc:9", L"linear", L"there is no scene 9: the studio has 2 scenes"},
        {kWrite, L"scenename:abc", L"Renamed", L"\"abc\" names no scene"},
        {kRead, L"scenename:abc", L"", L"\"abc\" names no scene: a scene is named by its number"},
        {kRead, L"sceneid:7", L"", L"there is no scene 7: the studio has 2 scenes"},
        {kWrite, L"scenename:1.5", L"Renamed", L"\"1.5\" names no scene"},
        {kWrite, L"presetname:-1", L"Renamed", L"scene -1 is none"},
        {kWrite, L"scene", L"9", L"scene 9 is past the studio's limit of 6 scenes (\"scenemaxcount\")"},
        {kWrite, L"scene:0", L"1abc", L"\"1abc\" names no scene"},
        {kWrite, L"sceneconfig:abc", L"<placement/>", L"\"abc\" names no scene"},
        // A text that is no scene, by either name of the scene's document.
        {kWrite, L"sceneconfign:1", L"<placement", L"the text is not a scene: "},
        {kWrite, L"sceneconfig:1", L"<placement", L"the text is not a scene: "},
        {kWrite, L"sceneconfign:1", L"\n<other/>", L"its root element is <other>, a scene's is <placement> (line 2)"},
    };
    ASSERT_EQ(Put(L"scenemaxcount", L"6"), S_OK);
    for (const auto& r : refusals) {
        SCOPED_TRACE(ToUtf8(CString(r.name) + L" " + r.value));
        BStr read;
        const HRESULT hr = r.call == kCommand ? client->CallFunc(BStr(r.name), BStr(r.value))
                           : r.call == kWrite ? Put(r.name, r.value)
                                              : client->get_Property(BStr(r.name), read.Put());
        EXPECT_EQ(hr, r.hr);
        EXPECT_NE(ErrorDescription().Find(r.words), -1) << ToUtf8(ErrorDescription());
    }
    EXPECT_EQ(Get(L"sceneconfig"), show);
    EXPECT_EQ(Get(L"transitiontime"), time);
    EXPECT_EQ(Get(L"scene"), CString(L"0"));
    // An item's own time too, with the usual words.
    const ComPtr<ICorvixMavrenVideoItem> item = EditedItem(L"0");
    ASSERT_TRUE(item);
    const wchar_t* const itemRefusals[][3] = {
        {L"prop:transitiontime", L"soon", L"\"soon\" is not a time: a whole number of milliseconds is"},
        {L"prop:posaspect", L"0,0,1,1", L"it can only be read: the studio works it out"},
        {L"prop:pos", L"abc", L"\"abc\" has 1 of the 4 numbers: \"pos\" takes 4 numbers separated by commas"},
        {L"prop:alpha", L"abc", L"\"abc\" is not a whole number: \"alpha\" takes a whole number from 0 to 255"},
        {L"prop:alpha", L"256", L"\"256\" is out of range: \"alpha\" takes a whole number from 0 to 255"},
    };
    for (const auto& [name, value, words] : itemRefusals) {
        EXPECT_EQ(item->put_Property(BStr(name), BStr(value)), E_INVALIDARG) << ToUtf8(name);
        EXPECT_NE(ErrorDescription().Find(words), -1) << ToUtf8(ErrorDescription());
    }
    BStr itemTime;
    EXPECT_EQ(item->get_Property(BStr(L"prop:transitiontime"), itemTime.Put()), S_OK);
    EXPECT_EQ(itemTime.ToString(), CString(L"300"));
    // An empty scene has no item to choose.
    ASSERT_EQ(Put(L"scene", L"1"), S_OK);
    EXPECT_EQ(client->CallFunc(BStr(L"startedititem"), BStr(L"0")), E_INVALIDARG);
    EXPECT_NE(ErrorDescription().Find(L"the scene has no item: add one first"), -1) << ToUtf8(ErrorDescription());

    EXPECT_EQ(Put(L"transitiontime", L" 250 "), S_OK);
    EXPECT_EQ(Get(L"transitiontime"), CString(L"250"));
    EXPECT_EQ(Put(L"scene", L"-1"), S_OK);
    EXPECT_EQ(Get(L"scene"), CString(L"-1"));
    EXPECT_EQ(object->MainWindow()->m_views.at(0)->m_currentScene->m_items.size(), 0u);
}

// "sceneconfig:" given no text refreshes the scene as it is: the view loads it
// again (its page hears OnSceneLoad) and nothing else changes. A text begun as
// a document that does not parse is refused in words and refreshes nothing.
TEST_F(AutomationObject, AnEmptySceneDocumentRefreshesTheScene)
{
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"),
                               BStr(L"<configuration><placement name=\"A\"><item type=\"8\" "
                                    L"item=\"http://127.0.0.1/scene.html\"/></placement></configuration>")),
              S_OK);
    const CVideoItemList& items = object->MainWindow()->m_views.at(0)->m_currentScene->m_items;
    ASSERT_EQ(items.size(), 1u);
    const ComPtr<IStandinControl> page = ControlOf(items.front()->GetSource()->m_pageBrowser.Get());
    ASSERT_TRUE(page);
    const auto sceneLoads = [&page] {
        const std::vector<CString> journal = JournalOf(page.Get());
        return std::count(journal.begin(), journal.end(), CString(L"ExecuteScript(OnSceneLoad();)"));
    };
    const CString show = Get(L"sceneconfig");
    const struct {
        const wchar_t* value;
        HRESULT hr;
        long loads;
    } writes[] = {
        {L"", S_OK, 1},
        {L" \r\n", S_OK, 1},
        {L"<placement><item", E_INVALIDARG, 0},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(ToUtf8(write.value));
        const long before = long(sceneLoads());
        EXPECT_EQ(Put(L"sceneconfig:0", write.value), write.hr);
        if (FAILED(write.hr)) {
            EXPECT_NE(ErrorDescription().Find(L"the text is not a scene: "), -1) << ToUtf8(ErrorDescription());
        }
        EXPECT_EQ(long(sceneLoads()) - before, write.loads);
        EXPECT_EQ(Get(L"sceneconfig"), show);
    }
}

// An item's object answers as removed once its item left the studio by any
// road, not only by its own "remove".
TEST_F(AutomationObject, AnItemsObjectAnswersAsRemovedWhateverRemovedItsItem)
{
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    const wchar_t* const roads[][2] = {
        {L"removesrc", L"{17E40000-0000-0000-0000-0000000000E1}"},
        {L"removesrc", L"0"},
        {L"deletepreset", L"0"},
        {L"newpresets", L""},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(ToUtf8(road[0]));
        ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"),
                                   BStr(L"<configuration><placement name=\"A\"><item id=\"{17E40000-0000-0000-0000-"
                                        L"0000000000E1}\" type=\"1\" item=\"a.mp4\"/></placement></configuration>")),
                  S_OK);
        ASSERT_EQ(Put(L"scene", L"0"), S_OK);
        const ComPtr<ICorvixMavrenVideoItem> item = EditedItem(L"0");
        ASSERT_TRUE(item);
        ASSERT_EQ(item->put_Property(BStr(L"lockupdate"), BStr(L"1")), S_OK);
        ASSERT_EQ(client->CallFunc(BStr(road[0]), BStr(road[1])), S_OK);
        BStr value;
        EXPECT_EQ(item->get_Property(BStr(L"prop:alpha"), value.Put()), E_UNEXPECTED);
        EXPECT_NE(ErrorDescription().Find(L"the item was removed from the studio, or the studio ended"), -1)
            << ToUtf8(ErrorDescription());
        EXPECT_EQ(item->put_Property(BStr(L"prop:alpha"), BStr(L"5")), E_UNEXPECTED);
        EXPECT_EQ(static_cast<CCorvixMavrenVideoItem*>(item.Get())->Item(), nullptr) << "its item let go of";
    }
}

// A client may let go of its last reference in an event the window fires (the
// call out lets the release in): the object ends after the firing, and its
// window once the window's handler has returned; the events still queued go nowhere.
TEST_F(AutomationObject, AClientThatLetsGoInAnEventEndsTheWindowAfterItsHandler)
{
    ASSERT_EQ(Put(L"visible", L"1"), S_OK);
    CCorvixMavrenDlg* window = object->MainWindow();
    ASSERT_NE(window, nullptr);
    const ComPtr<CRecordingSink> sink = AdviseSink();
    sink->onInvoke = [&] { client.Reset(); };

    EXPECT_EQ(window->m_appEvents.FireItemRemoved(L"first"), S_OK);
    EXPECT_EQ(window->m_appEvents.FireItemRemoved(L"second"), S_OK);
    const HWND handle = window->m_hWnd;
    ::SendMessageW(handle, CAppEventQueue::kQueuedMessage, 0, 0);
    EXPECT_EQ(sink->calls.size(), 1u);
    EXPECT_FALSE(::IsWindow(handle));
}

// A client that lets go of its last reference while a command it called tells it
// of a file (no window message on the way): the command finishes its work on the
// output first, and the object and its window end once it has returned.
TEST_F(AutomationObject, AClientThatLetsGoInACommandsEventEndsTheStudioAfterTheCommand)
{
    ASSERT_EQ(Put(L"visible", L"1"), S_OK);
    CCorvixMavrenDlg* window = object->MainWindow();
    ASSERT_NE(window, nullptr);
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"answer:state\\state"), BStr(L"running"));
    ASSERT_EQ(client->CallFunc(BStr(L"startstream"), BStr(L"<channel name=\"w\" file=\"C:\\w.flv\" />")), S_OK);
    ASSERT_EQ(window->m_outputs.streams.count(L"w"), 1u);
    const ComPtr<IStandinControl> graph = ControlOf(window->m_outputs.streams.at(L"w").graph.Get());
    ASSERT_TRUE(graph);
    graph->ClearJournal();
    const HWND handle = window->m_hWnd;
    bool windowInHandler = false;
    const ComPtr<CRecordingSink> sink =
        AdviseSinkThatLetsGo(CProxy_ICorvixMavrenEvents::kOnNewFile, handle, windowInHandler);

    // The same file again: the output stops, tells of the file, and runs on it anew.
    ICorvixMavren* calling = client.Get();
    EXPECT_EQ(calling->CallFunc(BStr(L"changestream"), BStr(L"<configuration name=\"w\" file=\"C:\\w.flv\" />")),
              S_OK);
    EXPECT_TRUE(windowInHandler);
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(graph->IsAlive(), S_FALSE);
    const std::vector<CString> journal = JournalOf(graph.Get());
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2].Left(34), L"SetParameter(target\\file, C:\\w.flv");
    EXPECT_EQ(journal.back(), L"SetParameter(state\\state, running)");
    // The file it left, then the same file once more from the studio's end.
    ASSERT_EQ(sink->calls.size(), 2u);
    for (const CRecordingSink::Call& call : sink->calls) {
        EXPECT_EQ(call.dispid, CProxy_ICorvixMavrenEvents::kOnNewFile);
        EXPECT_STREQ(call.arguments.back().bstrVal, L"C:\\w.flv");
    }
}

// The same from a command the panel page asked for: the page's call runs in a
// handler of its own dialog, which the studio's end takes with it. The window
// and the page go once that handler has returned, not under it.
TEST_F(AutomationObject, AClientThatLetsGoInAPagesCommandEndsTheStudioAfterThePagesHandler)
{
    ASSERT_EQ(Put(L"enablehtmlpanel", L"1"), S_OK);
    ASSERT_EQ(Put(L"visible", L"1"), S_OK);
    CCorvixMavrenDlg* window = object->MainWindow();
    ASSERT_NE(window, nullptr);
    const CControlHtmlDlg& panel = window->m_views.at(0)->m_html;
    const ComPtr<IStandinControl> page = ControlOf(panel.m_browser.Get());
    ASSERT_TRUE(page);
    const HWND handle = window->m_hWnd;
    const auto pumpUntilGone = [handle] {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        return !::IsWindow(handle);
    };
    pumpUntilGone();  // what start-up left queued reaches no sink
    page->ClearJournal();
    bool windowInHandler = false;
    const ComPtr<CRecordingSink> sink =
        AdviseSinkThatLetsGo(CProxy_ICorvixMavrenEvents::kOnShowSettings, handle, windowInHandler);

    Variant call[] = {Variant(L"AppCallFuncAsync"), Variant(L"f"), Variant(L"stopsound")}, id;
    ASSERT_EQ(page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, id.Put()), S_OK);
    ASSERT_EQ(id.vt, VT_I4);
    EXPECT_TRUE(WaitUntil(pumpUntilGone, 30000));
    EXPECT_TRUE(windowInHandler);
    ASSERT_FALSE(sink->calls.empty());
    EXPECT_EQ(sink->calls.back().arguments.at(0).ToString(), CString(L"audio:freeresources"));
    // The call finished in the page's dialog: its answer reached the page before
    // the page was let go of with its dialog.
    const std::vector<CString> journal = JournalOf(page.Get());
    const auto answered = std::find(journal.begin(), journal.end(),
                                    FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, 0);, f)", int(id.lVal)));
    ASSERT_NE(answered, journal.end());
    EXPECT_NE(std::find(answered, journal.end(), CString(L"SetCallback(null)")), journal.end());
}

// Calls the page queued behind the one whose event a client lets go in find
// the studio ended and its windows gone: they do not run on what is left.
TEST_F(AutomationObject, PageCallsQueuedBehindTheOneThatEndsTheStudioDoNotRun)
{
    HWND handle = nullptr;
    const ComPtr<IStandinControl> page = ShowPanelPage(handle);
    ASSERT_TRUE(page);
    page->ClearJournal();
    bool windowInHandler = false;
    const ComPtr<CRecordingSink> sink =
        AdviseSinkThatLetsGo(CProxy_ICorvixMavrenEvents::kOnShowSettings, handle, windowInHandler);

    Variant ids[2];
    for (Variant& id : ids) {
        Variant call[] = {Variant(L"AppCallFuncAsync"), Variant(L"f"), Variant(L"stopsound")};
        ASSERT_EQ(page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, id.Put()), S_OK);
        ASSERT_EQ(id.vt, VT_I4);
    }
    EXPECT_TRUE(WaitUntil([handle] { return PumpUntilGone(handle); }, 30000));
    EXPECT_EQ(sink->calls.size(), 1u);
    const std::vector<CString> journal = JournalOf(page.Get());
    const auto answered = [&](const Variant& id) {
        const CString prefix = FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d,", int(id.lVal));
        return std::any_of(journal.begin(), journal.end(),
                           [&](const CString& line) { return StringStartsWith(line, prefix); });
    };
    EXPECT_TRUE(answered(ids[0]));
    EXPECT_FALSE(answered(ids[1]));
}

// A page's own file dialog tells the clients that a modal dialog runs
// ("EnableModeless" "0") from inside the page's call, with no window handler of
// ours below it. A client that lets go there ends the studio once the page's
// call has returned: the call ends on its dialog, kept meanwhile.
TEST_F(AutomationObject, AClientThatLetsGoWhenAPagesFileDialogOpensEndsTheStudioAfterThePagesCall)
{
    FreedMemoryQuarantine quarantine;
    FakeFileDialogs fileDialogs;
    HWND handle = nullptr;
    const ComPtr<IStandinControl> page = ShowPanelPage(handle);
    ASSERT_TRUE(page);
    bool windowInHandler = false;
    const ComPtr<CRecordingSink> sink =
        AdviseSinkThatLetsGo(CProxy_ICorvixMavrenEvents::kOnEvent, handle, windowInHandler);
    bool windowWhileShown = false;
    fileDialogs.script.whileShown = [&](HWND) { windowWhileShown = ::IsWindow(handle) != FALSE; };

    Variant call[] = {Variant(L"OpenFileDialog"), Variant(L"f"), Variant(L"txt")}, reply;
    ASSERT_EQ(page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, reply.Put()), S_OK);
    EXPECT_EQ(reply.vt, VT_NULL);  // cancelled
    EXPECT_TRUE(windowInHandler);
    EXPECT_FALSE(windowWhileShown);
    EXPECT_FALSE(::IsWindow(handle));
    ASSERT_FALSE(sink->calls.empty());
    EXPECT_EQ(sink->calls.front().arguments.back().ToString(), CString(L"EnableModeless"));
    // The browser has returned from the call: the studio's objects go on the next message.
    EXPECT_TRUE(WaitUntil(
        [&] {
            PumpUntilGone(handle);
            return JournalHas(page.Get(), L"SetCallback(null)");
        },
        30000));
}

// Start-up tells the clients of the audio at once, before "visible" returns:
// "audio:freeresources" before the first meters graph, "audio:ready" with it.
TEST_F(AutomationObject, StartUpTellsTheClientsAroundTheFirstAudioGraphs)
{
    const ComPtr<CRecordingSink> sink = AdviseSink();
    std::vector<std::pair<CString, bool>> heard;
    sink->onInvoke = [&] {
        const CRecordingSink::Call& call = sink->calls.back();
        const CCorvixMavrenDlg* window = object->MainWindow();
        if (call.dispid == CProxy_ICorvixMavrenEvents::kOnShowSettings && !call.arguments.empty())
            heard.emplace_back(call.arguments[0].ToString(), window && window->m_audio.meters);
    };
    ASSERT_EQ(Put(L"visible", L"1"), S_OK);
    EXPECT_EQ(heard, (std::vector<std::pair<CString, bool>>{{L"audio:freeresources", false}, {L"audio:ready", true}}));
}

// A start-up that fails tells the clients at once, before "visible" answers the
// failure: the engine's error, then OnClose.
TEST_F(AutomationObject, AFailedStartUpTellsTheClientsBeforeVisibleAnswers)
{
    const ComPtr<CRecordingSink> sink = AdviseSink();
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"render"), BStr(L"hr:Initialize"), BStr(L"0x80004005")), S_OK);
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"render"), BStr(L"answer:error"), BStr(L"no device")), S_OK);
    EXPECT_TRUE(FAILED(Put(L"visible", L"1")));
    std::vector<DISPID> heard;
    for (const CRecordingSink::Call& call : sink->calls) heard.push_back(call.dispid);
    EXPECT_EQ(heard, (std::vector<DISPID>{CProxy_ICorvixMavrenEvents::kOnEvent, CProxy_ICorvixMavrenEvents::kOnClose}));
    EXPECT_EQ(object->MainWindow(), nullptr);
}

// A client hears the notices its studio gives, also a hidden studio that shows
// no box: OnEvent("studio:notice", the words, the kept value or "").
TEST_F(AutomationObject, AClientHearsItsStudiosNotices)
{
    ComPtr<ICorvixMavren> first;
    ASSERT_EQ(CCorvixMavrenProxy::CreateInstance(nullptr, IID_ICorvixMavren, first.PutVoid()), S_OK);
    ASSERT_EQ(first->put_Property(BStr(L"registrykey"), BStr(registry.Path())), S_OK);
    ASSERT_EQ(first->put_Property(BStr(L"vcamchannel"), BStr(TestChannel(L"first"))), S_OK);
    ASSERT_EQ(first->put_Property(BStr(L"visible"), BStr(L"0")), S_OK);

    const ComPtr<CRecordingSink> sink = AdviseSink();
    const auto notices = [&] {
        std::vector<std::pair<CString, CString>> heard;
        for (const CRecordingSink::Call& call : sink->calls)
            if (call.dispid == CProxy_ICorvixMavrenEvents::kOnEvent && call.arguments.size() == 3 &&
                call.arguments[2].ToString() == L"studio:notice")
                heard.emplace_back(call.arguments[1].ToString(), call.arguments[0].ToString());
        return heard;
    };
    const auto pumpUntil = [](auto condition) {
        return WaitUntil([&] {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
            return condition();
        });
    };
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return !notices().empty(); }));
    EXPECT_EQ(notices().front().first.Find(L"Another studio is running on the settings key HKEY_CURRENT_USER\\" +
                                           registry.Path()),
              0)
        << ToUtf8(notices().front().first);
    EXPECT_EQ(notices().front().second, CString());

    // The first studio saves, then this one: the first's show is kept aside, and told with its value.
    ASSERT_EQ(first->CallFunc(BStr(L"addurl"), BStr(L"http://127.0.0.1/first.html")), S_OK);
    const auto showOnKey = [&] {
        DWORD size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, registry.Path(), L"Placements", RRF_RT_REG_SZ, nullptr, nullptr, &size))
            return CString();
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = DWORD(text.size() * sizeof(wchar_t));
        ::RegGetValueW(HKEY_CURRENT_USER, registry.Path(), L"Placements", RRF_RT_REG_SZ, nullptr, text.data(), &size);
        return CString(text.c_str());
    };
    ASSERT_TRUE(pumpUntil([&] { return showOnKey().Find(L"first.html") >= 0; }));
    ASSERT_EQ(client->CallFunc(BStr(L"addurl"), BStr(L"http://127.0.0.1/second.html")), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return notices().size() >= 2; }));
    const std::vector<std::pair<CString, CString>> heard = notices();
    const auto& [words, kept] = heard.back();
    EXPECT_EQ(kept.Find(L"HKEY_CURRENT_USER\\" + registry.Path() + L"\\Placements (another studio's "), 0)
        << ToUtf8(kept);
    EXPECT_NE(words.Find(L"kept aside as \"" + kept + L"\""), -1) << ToUtf8(words);
    EXPECT_NE(words.Find(L" keptshow \"" + kept + L"\""), -1) << ToUtf8(words);
    first.Reset();
}

// A client's studio beside another on its key shows its start-up box. A client
// that lets go while the box is up has its show on the key as it lets go (the
// studio's deletion waits for the box's frame, which a killed program never
// leaves), and the box goes with its studio.
TEST_F(AutomationObject, AClientThatLetsGoUnderItsStartupBoxKeepsItsShowAndTakesTheBox)
{
    ComPtr<ICorvixMavren> first;
    ASSERT_EQ(CCorvixMavrenProxy::CreateInstance(nullptr, IID_ICorvixMavren, first.PutVoid()), S_OK);
    ASSERT_EQ(first->put_Property(BStr(L"registrykey"), BStr(registry.Path())), S_OK);
    ASSERT_EQ(first->put_Property(BStr(L"vcamchannel"), BStr(TestChannel(L"first"))), S_OK);
    ASSERT_EQ(first->put_Property(BStr(L"visible"), BStr(L"0")), S_OK);
    const auto showOnKey = [&] {
        wchar_t text[8192] = {};
        DWORD size = sizeof(text);
        ::RegGetValueW(HKEY_CURRENT_USER, registry.Path(), L"Placements", RRF_RT_REG_SZ, nullptr, text, &size);
        return CString(text);
    };
    const auto pump = [] {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    };
    // Long enough that only the studio's end closes the box within the test's wait.
    const UINT usual = std::exchange(CCorvixMavrenDlg::s_noticeBoxMilliseconds, 10u * 60 * 1000);
    CString told;
    ModalWindowDriver underTheBox(
        [](HWND window) {
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            return std::wstring_view(name) == L"#32770" && !CWnd::FromHandlePermanent(window);
        },
        [&](HWND box) {
            wchar_t text[1024] = {};
            ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
            told = text;
            EXPECT_EQ(Put(L"scene", L"1"), S_OK);
            EXPECT_EQ(client->CallFunc(BStr(L"addurl"), BStr(L"http://127.0.0.1/under-the-box.html")), S_OK);
            client.Reset();
            EXPECT_NE(showOnKey().Find(L"under-the-box.html"), -1) << "kept as the client let go";
            const bool gone = WaitUntil([&] {
                pump();
                return !::IsWindowVisible(box);
            });
            EXPECT_TRUE(gone) << "the box went with its studio";
            if (!gone) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
    ASSERT_EQ(Put(L"visible", L"1"), S_OK);
    EXPECT_TRUE(WaitUntil([&] {
        pump();
        return underTheBox.Acted();
    }));
    CCorvixMavrenDlg::s_noticeBoxMilliseconds = usual;
    EXPECT_EQ(told.Find(L"Another studio is running on the settings key"), 0) << ToUtf8(told);
    first.Reset();
}

TEST_F(AutomationObject, TheMainWindowsPluginListsGetStartUpsBag)
{
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    ASSERT_EQ(CCorvixScriptDllPropertyBagXml::CreateInstance(bag), S_OK);
    ASSERT_EQ(bag->Load(nullptr), S_OK);
    CCorvixMavrenProxy::SetStartupPropertyBag(bag.Get());
    const HRESULT made = Put(L"visible", L"0");
    CCorvixMavrenProxy::SetStartupPropertyBag(nullptr);
    ASSERT_EQ(made, S_OK);
    const ICorvixScriptDllPropertyBag* expected = bag.Get();
    const MainDlgPlugins& plugins = object->MainWindow()->m_plugins;
    EXPECT_EQ(plugins.propertyBag.Get(), expected);
    ASSERT_TRUE(plugins.publicContext);
    EXPECT_EQ(plugins.publicContext->m_propertyBag.Get(), expected);
}

TEST_F(AutomationObject, WinApiCommandsCheckTheirArgumentsAndNeedNoMainWindow)
{
    TestWindows windows;
    const HWND target = windows.New();
    CString handle;
    handle.Format(L"%I64d", int64_t(reinterpret_cast<INT_PTR>(target)));
    struct Case {
        const wchar_t* func;
        CString args;
        HRESULT expected;
    } cases[] = {
        {L"winapi:setpos", handle + L",5", E_INVALIDARG},
        {L"winapi:setpos", L",5,6", E_INVALIDARG},
        {L"winapi:setpos", L"", E_INVALIDARG},
        {L"winapi:setpos", L"4242,5,6", S_OK},  // no such window
        {L"winapi:setparent", L"4242", E_INVALIDARG},
        {L"winapi:setparent", L"4242,0", S_OK},
        {L"WinApi:SetSize", handle + L",150,40", S_OK},
        {L"winapi:setpos", handle + L",30,20", S_OK},
        {L"winapi:flash", L"1,2", E_NOTIMPL},  // a command the main window does not serve either
    };
    for (const Case& c : cases)
        EXPECT_EQ(client->CallFunc(BStr(c.func), BStr(c.args)), c.expected) << c.func << L" " << c.args;
    RECT rect{};
    GetWindowRect(target, &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right - rect.left, 150);
    EXPECT_EQ(rect.bottom - rect.top, 40);
    EXPECT_EQ(object->MainWindow(), nullptr);
}

TEST_F(AutomationObject, InterfaceIdsAreMatchedInTheirOrderAndOutputNamesAndSceneIdsKeepTheirCase)
{
    ComPtr<IUnknown> out;
    EXPECT_EQ(Interface(L"mixerengine", out), E_UNEXPECTED);  // no main window yet
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    CCorvixMavrenDlg* window = object->MainWindow();
    ASSERT_NE(window, nullptr);

    ComPtr<IGraphBuilderEngine> graph;
    ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    ASSERT_EQ(ScriptStandin(ControlOf(graph).Get(), L"node:FileWriter", L"IBaseFilter"), S_OK);
    window->m_outputs.streams[L"MyOut"].graph = graph;
    ComPtr<IUnknown> expected;
    ASSERT_EQ(window->GetOutputDuplicationObject(L"MyOut", expected.Put()), S_OK);
    ASSERT_EQ(Interface(L"StreamDrops:MyOut", out), S_OK);
    EXPECT_EQ(out.Get(), expected.Get());
    EXPECT_EQ(Interface(L"streamdrops:myout", out), E_INVALIDARG);
    ASSERT_EQ(Interface(L"STREAMGRAPH:MyOut", out), S_OK);
    EXPECT_EQ(out.Get(), static_cast<IUnknown*>(graph.Get()));

    ASSERT_EQ(Interface(L"MixerEngine", out), S_OK);
    EXPECT_EQ(out.Get(), static_cast<IUnknown*>(window->m_renderEngine.Get()));
    // The views' engine objects; the second view starts without any.
    EXPECT_EQ(Interface(L"workspace", out), S_OK);
    EXPECT_EQ(out.Get(), static_cast<IUnknown*>(window->m_views[0]->m_video.m_objects.workspace.Get()));
    EXPECT_EQ(Interface(L"workspace_wm:1", out), S_OK);
    EXPECT_FALSE(out);
    EXPECT_EQ(Interface(L"workspace:2", out), E_INVALIDARG);
    EXPECT_EQ(Interface(L"videoitem", out), E_UNEXPECTED);
    EXPECT_EQ(Interface(L"videoitem:0", out), E_INVALIDARG);
    // View 0's overlay page item, wrapped as a video item once there is one.
    EXPECT_EQ(Interface(L"htmloverlay", out), E_UNEXPECTED);
    ASSERT_EQ(window->SetProperty(L"htmloverlay", L"http://h/overlay.html", CCorvixMavrenDlg::kFullAccess), S_OK);
    ASSERT_TRUE(window->m_views[0]->m_overlayItem);
    ASSERT_EQ(Interface(L"htmloverlay", out), S_OK);
    ComPtr<ICorvixMavrenVideoItem> overlay;
    ASSERT_EQ(out->QueryInterface(IID_ICorvixMavrenVideoItem, overlay.PutVoid()), S_OK);
    BStr path;
    ASSERT_EQ(overlay->get_Property(BStr(L"prop:item"), path.Put()), S_OK);
    EXPECT_EQ(path.ToString(), L"http://h/overlay.html");
    overlay.Reset();
    out.Reset();
    // A duplicate's id needs its width and height.
    EXPECT_EQ(Interface(L"dupscene:{00000000-0000-0000-0000-000000000001}", out), E_INVALIDARG);
    EXPECT_FALSE(out);
    // A keyed scene is named in its own case, whatever the case of the word.
    ComPtr<CVideoPlaceConfig> keyed;
    ASSERT_EQ(window->m_scenes.GetSceneById(keyed, L"iMain", true), S_OK);
    // What follows the id is still read in any case: here the mipmap option.
    ASSERT_EQ(Interface(L"DupScene:iMain,64,32&MipMap:1", out), S_OK);
    ComPtr<IRenderEngineObject> duplicated;
    ASSERT_EQ(out->QueryInterface(__uuidof(IRenderEngineObject), duplicated.PutVoid()), S_OK);
    const ComPtr<IStandinControl> record = ControlOf(duplicated.Get());
    EXPECT_EQ(StandinDocumentValue(record.Get(), 0, L"object\\id"), keyed->GetRenderId());
    EXPECT_EQ(StandinDocumentValue(record.Get(), 0, L"object\\mipmap"), L"1");
    duplicated.Reset();
    out.Reset();
    EXPECT_EQ(Interface(L"dupscene:imain,64,32", out), E_INVALIDARG);
    EXPECT_FALSE(out);
    // A scene number is read whole: "0abc" is not scene 0.
    EXPECT_EQ(Interface(L"dupscene:0abc,64,32", out), E_INVALIDARG);
    EXPECT_FALSE(out);
    EXPECT_EQ(Interface(L"DupWorkspace,64,32", out), S_OK);
    EXPECT_TRUE(out);
    out.Reset();
    EXPECT_EQ(Interface(L"dupworkspace_wm:9,64,32", out), E_INVALIDARG);
    EXPECT_FALSE(out);
    EXPECT_EQ(Interface(L"workspacex", out), E_INVALIDARG);
    EXPECT_EQ(Interface(L"audioproxy:capture", out), S_OK);
    EXPECT_TRUE(out);  // no client gave one: the window's own
}

// A client's proxy takes the place of the sound engine that the window makes
// for the other; the window's sources use the one the getter answers.
TEST_F(AutomationObject, AClientsAudioProxyTakesThePlaceOfTheWindowsOwn)
{
    const auto identity = [](IUnknown* object) {
        ComPtr<IUnknown> unknown;
        if (object) object->QueryInterface(IID_IUnknown, unknown.PutVoid());
        return unknown;
    };
    ComPtr<IAudioMixer> clients;
    ASSERT_EQ(clients.CreateInstance(CLSID_SoundEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(client->put_Interface(BStr(L"AudioProxy:Render"), clients.Get()), S_OK);
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    ComPtr<IUnknown> render, capture;
    ASSERT_EQ(Interface(L"audioproxy:render", render), S_OK);
    EXPECT_EQ(identity(render.Get()), identity(clients.Get()));
    ASSERT_EQ(Interface(L"audioproxy:capture", capture), S_OK);
    ASSERT_TRUE(capture);  // the window's own sound engine
    EXPECT_NE(identity(capture.Get()), identity(clients.Get()));

    // A source graph's renderer is bound to the client's device.
    ComPtr<IGraphBuilderEngine> graph;
    ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    EXPECT_EQ(SetWasapiRenderDevice(object->MainWindow(), graph.Get()), S_OK);
    EXPECT_TRUE(JournalHas(ControlOf(clients.Get()).Get(), L"GetRenderDevice()"));
    EXPECT_FALSE(JournalHas(ControlOf(capture.Get()).Get(), L"GetRenderDevice()"));
    // The mixer the sources play into is the one that took the mix format at start-up.
    const auto tookFormat = [](IUnknown* mixer) {
        for (const CString& line : JournalOf(ControlOf(mixer).Get()))
            if (line.Left(10) == L"SetFormat(") return true;
        return false;
    };
    EXPECT_TRUE(tookFormat(clients.Get()));
    EXPECT_FALSE(tookFormat(capture.Get()));

    // Once the window exists a put changes only the object's copy.
    ASSERT_EQ(client->put_Interface(BStr(L"audioproxy:render"), nullptr), S_OK);
    ASSERT_EQ(Interface(L"audioproxy:render", render), S_OK);
    EXPECT_EQ(identity(render.Get()), identity(clients.Get()));
}

TEST_F(AutomationObject, ScriptCallsChooseAnExistingListAndTakeOnlyArraysOfText)
{
    BStr reply;
    SafeArrayOwner none(SafeArrayCreateVector(VT_BSTR, 0, 0));
    EXPECT_EQ(client->CallScriptDll(nullptr, VARIANT_FALSE, nullptr, BStr(L"f"), none.Get(), reply.Put()),
              E_UNEXPECTED);
    ASSERT_EQ(Put(L"visible", L"0"), S_OK);
    MainDlgPlugins& plugins = object->MainWindow()->m_plugins;
    const size_t named = plugins.namedContexts.size();
    EXPECT_EQ(client->CallScriptDll(BStr(L"nosuchlist"), VARIANT_FALSE, nullptr, BStr(L"f"), none.Get(),
                                    reply.Put()),
              E_INVALIDARG);
    EXPECT_EQ(plugins.namedContexts.size(), named);  // no list was made

    // The public list: no plug-in answers.
    EXPECT_EQ(client->CallScriptDll(BStr(L""), VARIANT_FALSE, nullptr, BStr(L"f"), none.Get(), reply.Put()),
              RPC_E_INVALIDMETHOD);
    SafeArrayOwner variants(SafeArrayCreateVector(VT_VARIANT, 0, 1));
    EXPECT_EQ(client->CallScriptDll(nullptr, VARIANT_TRUE, nullptr, BStr(L"f"), variants.Get(), reply.Put()),
              E_INVALIDARG);
}

} // namespace
