// A client's item objects: they answer for their item, its properties and the
// objects of its source, while it is in the show, or while an event about it
// is told, and as removed once it is not, by any road; the "type" row gives
// the source the type its path has, the one its connection builds.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/CorvixMavrenVideoItem.h"
#include "common/FreedMemoryQuarantine.h"
#include "common/RecordingSink.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "ClientTesting.h"

namespace {

constexpr wchar_t kFile[] = L"{17E40000-0000-0000-0000-0000000000E1}";
constexpr wchar_t kGroup[] = L"{17E40000-0000-0000-0000-0000000000E2}";
constexpr wchar_t kInGroup[] = L"{17E40000-0000-0000-0000-0000000000E3}";

// Scene 0 shows a file and a group holding another file.
const wchar_t kShow[] =
    L"<configuration><placement name=\"A\">"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000E1}\" type=\"1\" item=\"a.mp4\"/>"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000E2}\" type=\"12\"><placement>"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000E3}\" type=\"1\" item=\"b.mp4\"/></placement></item>"
    L"</placement></configuration>";

class ClientItemObjects : public StandinTest {
protected:
    void SetUp() override
    {
        StartClientStudio(client, registry, L"itemobjects");
        ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(kShow)), S_OK);
    }
    void TearDown() override
    {
        client.Reset();
        StandinTest::TearDown();
    }
    CCorvixMavrenDlg& Studio() const { return *static_cast<CCorvixMavrenProxy*>(client.Get())->MainWindow(); }
    ComPtr<ICorvixMavrenVideoItem> ItemObject(const wchar_t* id)
    {
        ComPtr<IUnknown> object;
        ComPtr<ICorvixMavrenVideoItem> item;
        EXPECT_EQ(client->get_Interface(BStr(CString(L"videoitem:") + id), object.Put()), S_OK) << ToUtf8(id);
        if (object) {
            EXPECT_EQ(object.As(item), S_OK);
        }
        return item;
    }
    static HRESULT Read(ICorvixMavrenVideoItem* item, const wchar_t* name, CString& value)
    {
        BStr text;
        const HRESULT hr = item->get_Property(BStr(name), text.Put());
        value = text.ToString();
        return hr;
    }
    // What the thread's queue holds runs until 'done'.
    template <class Done> static bool PumpUntil(Done done)
    {
        return WaitUntil([&] {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
            return done();
        });
    }

    TestRegistryKey registry{L"itemobjects"};
    ComPtr<ICorvixMavren> client;
};

// The client's object of the item OnItemRemoved names (the workspace's Delete
// took it) answers for it in the handler; once the event was told it answers
// as removed.
TEST_F(ClientItemObjects, TheItemAnOnItemRemovedNamesAnswersInItsHandler)
{
    const ComPtr<CRecordingSink> sink = AdviseRecordingSink(client.Get());
    ASSERT_TRUE(sink);
    ComPtr<ICorvixMavrenVideoItem> named;
    HRESULT inHandler = E_FAIL;
    CString path;
    sink->onInvoke = [&] {
        if (sink->calls.back().dispid != CProxy_ICorvixMavrenEvents::kOnItemRemoved) return;
        ComPtr<IUnknown> current;
        if (FAILED(client->get_VideoItem(current.Put())) || FAILED(current.As(named))) return;
        inHandler = Read(named.Get(), L"prop:item", path);
    };
    // The user selects the item in the workspace and presses Delete.
    ASSERT_EQ(client->put_Property(BStr(L"viewhotkeys"), BStr(L"1")), S_OK);
    CCorvixMavrenView& view = *Studio().m_views.at(0);
    ASSERT_EQ(view.m_video.SelectItem(static_cast<CCorvixMavrenVideoItem*>(ItemObject(kFile).Get())->Item()), S_OK);
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
    ::SendMessageW(view.m_window, WM_KEYDOWN, VK_DELETE, 0);
    ::SendMessageW(view.m_window, WM_KEYUP, VK_DELETE, 0);
    ASSERT_TRUE(PumpUntil([&] { return named != nullptr; }));
    EXPECT_EQ(inHandler, S_OK);
    EXPECT_EQ(path, CString(L"a.mp4"));

    CString after;
    EXPECT_EQ(Read(named.Get(), L"prop:item", after), E_UNEXPECTED);
    EXPECT_EQ(static_cast<CCorvixMavrenVideoItem*>(named.Get())->Item(), nullptr);
}

// An item inside a group leaves the show with its group, whichever road took
// the group: its object answers as removed, and the group's scene is no group
// scene of the studio any more.
TEST_F(ClientItemObjects, AnItemInsideAGroupThatLeftTheShowAnswersAsRemoved)
{
    const wchar_t* const roads[][2] = {
        {L"removesrc", kGroup},
        {L"deletepreset", L"0"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(ToUtf8(road[0]));
        ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(kShow)), S_OK);
        const ComPtr<ICorvixMavrenVideoItem> inGroup = ItemObject(kInGroup);
        ASSERT_TRUE(inGroup);
        // The client holds the group's object too: the group, and the scene
        // inside it, outlive their place in the show.
        const ComPtr<ICorvixMavrenVideoItem> group = ItemObject(kGroup);
        ASSERT_TRUE(group);
        CString value;
        ASSERT_EQ(Read(inGroup.Get(), L"prop:item", value), S_OK);
        CVideoPlaceConfig* groupScene = static_cast<CCorvixMavrenVideoItem*>(inGroup.Get())->Item()->m_scene;

        ASSERT_EQ(client->CallFunc(BStr(road[0]), BStr(road[1])), S_OK);
        // Its own names too: the object stands for no item any more.
        EXPECT_EQ(Read(inGroup.Get(), L"modified", value), E_UNEXPECTED);
        EXPECT_EQ(inGroup->put_Property(BStr(L"lockupdate"), BStr(L"1")), E_UNEXPECTED);
        EXPECT_EQ(Read(inGroup.Get(), L"prop:item", value), E_UNEXPECTED);
        EXPECT_EQ(inGroup->put_Property(BStr(L"prop:alpha"), BStr(L"5")), E_UNEXPECTED);
        EXPECT_EQ(static_cast<CCorvixMavrenVideoItem*>(inGroup.Get())->Item(), nullptr) << "its item let go of";
        const CVideoPlaceConfigList& listed = Studio().m_scenes.m_nestedScenes;
        EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                                 [&](const ComPtr<CVideoPlaceConfig>& scene) { return scene.Get() == groupScene; }));
    }
    // An item of a group still in the show answers on.
    ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(kShow)), S_OK);
    CString value;
    EXPECT_EQ(Read(ItemObject(kInGroup).Get(), L"prop:item", value), S_OK);
    EXPECT_EQ(value, CString(L"b.mp4"));
}

// One page shown four times: twice in scene 0, once inside a group there, and
// once in scene 1.
const wchar_t kSharedPage[] =
    L"<configuration><placement name=\"A\">"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000F1}\" type=\"8\" item=\"http://127.0.0.1/shared.html\" "
    L"srcid=\"{17E40000-0000-0000-0000-0000000000F0}\"/>"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000F2}\" type=\"8\" item=\"http://127.0.0.1/shared.html\" "
    L"srcid=\"{17E40000-0000-0000-0000-0000000000F0}\"/>"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000F3}\" type=\"12\"><placement>"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000F4}\" type=\"8\" item=\"http://127.0.0.1/shared.html\" "
    L"srcid=\"{17E40000-0000-0000-0000-0000000000F0}\"/></placement></item>"
    L"</placement><placement name=\"B\">"
    L"<item id=\"{17E40000-0000-0000-0000-0000000000F5}\" type=\"8\" item=\"http://127.0.0.1/shared.html\" "
    L"srcid=\"{17E40000-0000-0000-0000-0000000000F0}\"/>"
    L"</placement></configuration>";

// The object of an item that left the show hands out no object of its source,
// though the source runs on for the items that still show it, whichever road
// took the item: as after its own "remove".
TEST_F(ClientItemObjects, AnItemThatLeftTheShowHandsOutNoObjectOfItsSource)
{
    const BStr control(L"{CE19786A-CC2D-46FD-8985-F50F17E278EA}");  // the engine object's outside control
    const struct {
        const wchar_t* command;
        const wchar_t* value;
        const wchar_t* removed;
    } roads[] = {
        {L"removesrc", L"{17E40000-0000-0000-0000-0000000000F1}", L"{17E40000-0000-0000-0000-0000000000F1}"},
        {L"removesrc", L"{17E40000-0000-0000-0000-0000000000F3}", L"{17E40000-0000-0000-0000-0000000000F4}"},
        {L"deletepreset", L"1", L"{17E40000-0000-0000-0000-0000000000F5}"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(ToUtf8(CString(road.command) + L" " + road.value));
        ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(kSharedPage)), S_OK);
        const ComPtr<ICorvixMavrenVideoItem> removed = ItemObject(road.removed);
        const ComPtr<ICorvixMavrenVideoItem> staying = ItemObject(L"{17E40000-0000-0000-0000-0000000000F2}");
        ASSERT_TRUE(removed && staying);
        ComPtr<IUnknown> object;
        ASSERT_EQ(removed->get_Interface(control, object.Put()), S_OK) << "the page runs";

        ASSERT_EQ(client->CallFunc(BStr(road.command), BStr(road.value)), S_OK);
        object.Reset();
        EXPECT_EQ(removed->get_Interface(control, object.Put()), E_NOINTERFACE);
        EXPECT_FALSE(object);
        ComPtr<IUnknown> queried;
        EXPECT_EQ(removed->QueryInterface(IID_IRenderObjectControl, queried.PutVoid()), E_NOINTERFACE);
        EXPECT_EQ(staying->get_Interface(control, object.Put()), S_OK) << "the page runs on";
    }
}

// "type" and "item" give the source the type its path has, the one it is
// built as (a page runs in a browser). A write naming the type the item has
// now changes nothing; the same "type" write again names another type than the
// item's, and the source is built anew.
TEST_F(ClientItemObjects, TheTypeRowGivesTheTypeThePathHas)
{
    const ComPtr<ICorvixMavrenVideoItem> item = ItemObject(kFile);
    ASSERT_TRUE(item);
    const auto engineObject = [&] {
        return ComPtr<IRenderEngineObject>(
            static_cast<CCorvixMavrenVideoItem*>(item.Get())->Item()->GetSource()->m_engineObject.Get());
    };
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        const wchar_t* type;
        const wchar_t* asItIs;  // the write naming the type the item has now
    } writes[] = {
        {L"prop:type", L"1,http://127.0.0.1/live.mp4", L"8", L"8,http://127.0.0.1/live.mp4"},
        {L"prop:type", L"8,C:\\pages\\panel", L"1", L"1,C:\\pages\\panel"},
        {L"prop:item", L"http://127.0.0.1/page.html", L"8", L"http://127.0.0.1/page.html"},
        {L"prop:item", L"C:\\show\\clip.mp4", L"1", L"C:\\show\\clip.mp4"},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(ToUtf8(CString(write.name) + L" " + write.value));
        ASSERT_EQ(item->put_Property(BStr(write.name), BStr(write.value)), S_OK);
        CString type;
        EXPECT_EQ(Read(item.Get(), L"prop:type", type), S_OK);
        EXPECT_EQ(type, CString(write.type));
        const CVideoSource* source = static_cast<CCorvixMavrenVideoItem*>(item.Get())->Item()->GetSource();
        EXPECT_EQ(source->m_pageBrowser != nullptr, type == L"8") << "built as another type";
        // Held: a new object cannot take the old one's place in memory. (A file
        // that is not there has none.)
        const ComPtr<IRenderEngineObject> object = engineObject();
        ASSERT_EQ(item->put_Property(BStr(write.name), BStr(write.asItIs)), S_OK);
        EXPECT_EQ(engineObject().Get(), object.Get()) << "the type it has, named again";
        if (CString(write.value) == write.asItIs) continue;
        ASSERT_EQ(item->put_Property(BStr(write.name), BStr(write.value)), S_OK);
        if (object) {
            EXPECT_NE(engineObject().Get(), object.Get()) << "another type named: built anew";
        }
        EXPECT_EQ(Read(item.Get(), L"prop:type", type), S_OK);
        EXPECT_EQ(type, CString(write.type));
    }
}

// An item of a page that other items show, given the page's address with
// another type than the page's, gets a page source of its own, running; the
// other items keep theirs. Naming the page's own type changes nothing.
TEST_F(ClientItemObjects, AnotherTypeNamedForASharedPageGivesTheItemASourceOfItsOwn)
{
    ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(kSharedPage)), S_OK);
    const ComPtr<ICorvixMavrenVideoItem> first = ItemObject(L"{17E40000-0000-0000-0000-0000000000F1}");
    const ComPtr<ICorvixMavrenVideoItem> second = ItemObject(L"{17E40000-0000-0000-0000-0000000000F2}");
    ASSERT_TRUE(first && second);
    const auto sourceOf = [](const ComPtr<ICorvixMavrenVideoItem>& object) {
        return ComPtr<CVideoSource>(static_cast<CCorvixMavrenVideoItem*>(object.Get())->Item()->GetSource());
    };
    const ComPtr<CVideoSource> shared = sourceOf(first);
    ASSERT_EQ(sourceOf(second).Get(), shared.Get());
    const ComPtr<IRenderEngineObject> sharedObject = shared->m_engineObject;

    ASSERT_EQ(second->put_Property(BStr(L"prop:type"), BStr(L"8,http://127.0.0.1/shared.html")), S_OK);
    EXPECT_EQ(sourceOf(second).Get(), shared.Get()) << "the type it has: nothing to do";

    ASSERT_EQ(first->put_Property(BStr(L"prop:type"), BStr(L"1,http://127.0.0.1/shared.html")), S_OK);
    const ComPtr<CVideoSource> own = sourceOf(first);
    ASSERT_NE(own.Get(), shared.Get());
    EXPECT_NE(own->m_id, shared->m_id);
    EXPECT_EQ(own->m_type, uint32_t(kSourceWebPage)) << "the address is a page's";
    EXPECT_EQ(own->m_item.Find(L"http://127.0.0.1/shared.html"), 0) << ToUtf8(own->m_item);
    EXPECT_TRUE(own->m_pageBrowser) << "its own page runs";
    EXPECT_TRUE(own->m_engineObject && own->m_engineObject.Get() != sharedObject.Get());
    // The others show the page as they did.
    EXPECT_EQ(sourceOf(second).Get(), shared.Get());
    EXPECT_EQ(shared->m_engineObject.Get(), sharedObject.Get());
    EXPECT_EQ(std::count(shared->m_itemList.begin(), shared->m_itemList.end(),
                         static_cast<CCorvixMavrenVideoItem*>(first.Get())->Item()),
              0);
}

// A row of the item's source that moves its items to another source (a scene
// file's "srcitem", a device's "srctype") lets go of the item's lone source
// inside the call: the call ends on the source it holds, the write returns
// S_OK, and the item shows the new source.
TEST_F(ClientItemObjects, ARowThatMovesTheItemToAnotherSourceEndsOnTheSourceItLeft)
{
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        const wchar_t* path;
    } writes[] = {
        {L"prop:srcitem", L"C:\\feeds\\Camera.cmx", L"C:\\feeds\\Camera.cmx"},
        {L"prop:srctype", L"2,@device:pnp:\\\\?\\usb#vid_0001&pid_0002#cam",
         L"@device:pnp:\\\\?\\usb#vid_0001&pid_0002#cam"},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(ToUtf8(CString(write.name) + L" " + write.value));
        FreedMemoryQuarantine quarantine;  // each write counts its own
        ASSERT_EQ(client->CallFunc(BStr(L"loadpresets"), BStr(kShow)), S_OK);
        const ComPtr<ICorvixMavrenVideoItem> item = ItemObject(kFile);
        ASSERT_TRUE(item);
        CVideoItem* const shown = static_cast<CCorvixMavrenVideoItem*>(item.Get())->Item();
        ASSERT_EQ(shown->GetSource()->m_itemList.size(), 1u);
        EXPECT_EQ(item->put_Property(BStr(write.name), BStr(write.value)), S_OK);
        EXPECT_EQ(shown->GetSource()->m_item, CString(write.path));
        EXPECT_EQ(FreedMemoryQuarantine::WrittenAfterFree(), 0u);
    }
}

} // namespace
