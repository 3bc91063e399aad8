// What a client lets go of inside its own call: the studio and its item objects
// fire events straight to the client and call the plug-ins, whose handlers may
// end the client's edit, the studio, the item or the plug-in. Nothing goes under
// the call that is still in it; the same steps after the call has returned end
// the same way. Freed memory is kept filled, so a frame that still used what
// went faults.
#include <windows.h>

#include <functional>

#include "ClientTesting.h"
#include "app/CorvixMavrenProxy.h"
#include "common/FreedMemoryQuarantine.h"
#include "common/RecordingSink.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "platform/BstrArray.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

namespace {

constexpr const wchar_t* kItemId = L"{00000000-0000-0000-0000-0000000000D1}";

// A process-wide marker the test plug-ins leave: "<variant>.<what>".
int PluginMarker(const wchar_t* what)
{
    wchar_t value[16] = L"0";
    const CString name = CString(L"Zed.") + what;
    return GetEnvironmentVariableW(name, value, 16) ? _wtoi(value) : 0;
}

// A client's own answer context for its plug-in calls: runs a step of the test
// in the plug-in's callback.
class ClientScriptContext : public ICorvixMavrenScriptDllContext {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_ICorvixMavrenScriptDllContext) return E_NOINTERFACE;
        *object = static_cast<ICorvixMavrenScriptDllContext*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++references); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(--references); }
    STDMETHODIMP Callback(BSTR, SAFEARRAY*) override
    {
        ++callbacks;
        if (onCallback) onCallback();
        return S_OK;
    }
    STDMETHODIMP IsValid(INT_PTR* breakEvent) override
    {
        *breakEvent = 0;
        return S_OK;
    }
    long references = 1;  // held by the test
    int callbacks = 0;
    std::function<void()> onCallback;
};

class ClientLetsGoInside : public StandinTest {
protected:
    void TearDown() override
    {
        item.Reset();
        client.Reset();
        StandinTest::TearDown();
    }
    // A studio of the client's own, hidden, with an item of a file in the shown
    // scene chosen as the client's current item ('item').
    void StartStudioWithItem()
    {
        ASSERT_NO_FATAL_FAILURE(StartClientStudio(client, registry, L"letsgo"));
        CCorvixMavrenDlg* main = static_cast<CCorvixMavrenProxy*>(client.Get())->MainWindow();
        ASSERT_NE(main, nullptr);
        window = main->m_hWnd;
        // The first scene of the presentation, shown.
        ASSERT_EQ(main->m_scenes.EnsureSceneCount(1), S_OK);
        ASSERT_EQ(Put(L"scene", L"0"), S_OK);
        CVideoPlaceConfig* shown = main->m_views.at(0)->m_currentScene.Get();
        ASSERT_EQ(shown, main->m_scenes.m_scenes.front().Get());
        ASSERT_TRUE(shown->m_items.empty());
        ComPtr<CVideoItem> added;
        ASSERT_EQ(CreateVideoItem(added), S_OK);
        ASSERT_EQ(IIDFromString(kItemId, &added->m_id), S_OK);
        added->BindOwnerFromSource(shown);
        shown->m_items.push_back(added);
        ASSERT_EQ(client->CallFunc(BStr(L"startedititem:0"), BStr(kItemId)), S_OK);
        ComPtr<IUnknown> current;
        ASSERT_EQ(client->get_VideoItem(current.Put()), S_OK);
        ASSERT_EQ(current.As(item), S_OK);
        sink = AdviseRecordingSink(client.Get());
        ASSERT_TRUE(sink);
    }
    HRESULT Put(const wchar_t* name, const wchar_t* value) { return client->put_Property(BStr(name), BStr(value)); }
    HRESULT ItemPut(const wchar_t* name, const wchar_t* value) { return item->put_Property(BStr(name), BStr(value)); }
    HRESULT ItemGet(const wchar_t* name)
    {
        BStr value;
        return item->get_Property(BStr(name), value.Put());
    }

    TestRegistryKey registry{L"letsgo"};
    ComPtr<ICorvixMavren> client;
    ComPtr<ICorvixMavrenVideoItem> item;
    ComPtr<CRecordingSink> sink;
    HWND window = nullptr;
};

// "OpenPropertiesDialog" written through the client's item object asks the
// client first, from inside the write. Whatever the client does in its handler,
// the write ends on what it still holds; afterwards the studio and the item
// object are as when the client does the same once the write has returned.
TEST_F(ClientLetsGoInside, AnItemsPageAskedThroughItsObject)
{
    FreedMemoryQuarantine quarantine;
    enum Step { kEndEditAndLetGoOfTheItem, kLetGoOfTheStudio, kRemoveTheItem };
    for (const Step step : {kEndEditAndLetGoOfTheItem, kLetGoOfTheStudio, kRemoveTheItem}) {
        for (const bool inside : {true, false}) {
            SCOPED_TRACE(testing::Message() << "step " << int(step) << (inside ? " inside" : " after"));
            StartStudioWithItem();
            ASSERT_TRUE(item);
            const std::function<void()> run = [&] {
                switch (step) {
                case kEndEditAndLetGoOfTheItem:
                    EXPECT_EQ(client->CallFunc(BStr(L"stopedititem"), BStr(L"")), S_OK);
                    item.Reset();
                    break;
                case kLetGoOfTheStudio:
                    client.Reset();
                    break;
                case kRemoveTheItem:
                    EXPECT_EQ(ItemPut(L"remove", L""), S_OK);
                    break;
                }
            };
            bool ran = false;
            sink->onInvoke = [&] {
                if (!inside || ran || sink->calls.back().dispid != CProxy_ICorvixMavrenEvents::kOnShowSourceSettings)
                    return;
                ran = true;
                run();
            };
            // The call goes through the interface the client holds: the step may let go of 'item'.
            ICorvixMavrenVideoItem* calling = item.Get();
            EXPECT_EQ(calling->put_Property(BStr(L"OpenPropertiesDialog"), BStr(L"")), S_OK);
            EXPECT_EQ(ran, inside);
            if (!inside) run();

            EXPECT_EQ(::IsWindow(window) != FALSE, step != kLetGoOfTheStudio);
            // An item object left over answers as after "remove".
            if (step != kEndEditAndLetGoOfTheItem) {
                EXPECT_EQ(ItemGet(L"prop:alpha"), E_UNEXPECTED);
            }
            if (client) {
                CCorvixMavrenDlg* main = static_cast<CCorvixMavrenProxy*>(client.Get())->MainWindow();
                ComPtr<CVideoItem> found;
                GUID id{};
                ASSERT_EQ(IIDFromString(kItemId, &id), S_OK);
                EXPECT_EQ(main->m_scenes.m_scenes.front()->FindItemByGuid(found, id, false), step != kRemoveTheItem);
            }
            item.Reset();
            client.Reset();
            EXPECT_FALSE(::IsWindow(window));
        }
    }
}

// At the studio's end the client's item objects let go of their items while the
// window stands: the studio's own references to the current item are the last
// (a pending change is told), or the client keeps its object, which then
// answers as after "remove" and goes quietly.
TEST_F(ClientLetsGoInside, TheStudiosEndDetachesTheClientsItemObjects)
{
    FreedMemoryQuarantine quarantine;
    for (const bool keepsItem : {false, true}) {
        SCOPED_TRACE(keepsItem ? "the client keeps its item object" : "the client lets go of its item object first");
        StartStudioWithItem();
        ASSERT_TRUE(item);
        ASSERT_EQ(ItemPut(L"modified", L"1"), S_OK);
        ASSERT_EQ(ItemPut(L"lockupdate", L"1"), S_OK);
        ASSERT_EQ(ItemPut(L"prop:alpha", L"50"), S_OK);
        if (!keepsItem) item.Reset();
        client.Reset();
        EXPECT_FALSE(::IsWindow(window));
        if (keepsItem) {
            EXPECT_EQ(ItemGet(L"prop:alpha"), E_UNEXPECTED);
            EXPECT_EQ(ItemPut(L"modified", L"0"), E_UNEXPECTED);
            item.Reset();
        }
    }
}

// A client's plug-in call whose callback leads the client to change the lists
// that plug-in is in: a plug-in that left its list goes once its call has
// returned (its destroy function run once, when no list holds it any more), as
// when the client makes the same change after the call.
TEST_F(ClientLetsGoInside, APluginsListChangedInItsOwnCall)
{
    FreedMemoryQuarantine quarantine;
    enum Change { kEmptied, kReplacedByAnother, kEmptiedWhileAnotherListHoldsIt };
    for (const Change change : {kEmptied, kReplacedByAnother, kEmptiedWhileAnotherListHoldsIt}) {
        for (const bool inside : {true, false}) {
            SCOPED_TRACE(testing::Message() << "change " << int(change) << (inside ? " inside" : " after"));
            ASSERT_EQ(CCorvixMavrenProxy::CreateInstance(nullptr, IID_ICorvixMavren, client.PutVoid()), S_OK);
            ASSERT_EQ(Put(L"registrykey", registry.Path()), S_OK);
            ASSERT_EQ(Put(L"vcamchannel", TestChannel(L"letsgo")), S_OK);
            ASSERT_EQ(Put(L"visible", L"0"), S_OK);
            ASSERT_EQ(Put(L"globalscriptdllallownotsigned", L"1"), S_OK);
            ASSERT_EQ(Put(L"globalscriptdll:letsgo", L"TestScriptPluginZed.dll"), S_OK);
            if (change == kEmptiedWhileAnotherListHoldsIt) {
                ASSERT_EQ(Put(L"globalscriptdll:other", L"TestScriptPluginZed.dll"), S_OK);
            }
            ASSERT_NE(::GetModuleHandleW(L"TestScriptPluginZed.dll"), nullptr);
            const int destroys = PluginMarker(L"destroy");
            const int inits = PluginMarker(L"init");

            const std::function<void()> run = [&] {
                EXPECT_EQ(Put(L"globalscriptdll:letsgo", change == kReplacedByAnother ? L"TestScriptPluginA.dll" : L""),
                          S_OK);
            };
            ClientScriptContext context;
            bool loadedInCallback = false;
            context.onCallback = [&] {
                if (!inside) return;
                run();
                loadedInCallback = ::GetModuleHandleW(L"TestScriptPluginZed.dll") != nullptr;
            };
            SafeArrayOwner none(SafeArrayCreateVector(VT_BSTR, 0, 0));
            BStr reply;
            EXPECT_EQ(client->CallScriptDll(BStr(L"letsgo"), VARIANT_FALSE, &context, BStr(L"Zed.progress"),
                                            none.Get(), reply.Put()),
                      S_OK);
            EXPECT_EQ(context.callbacks, 1);
            EXPECT_EQ(loadedInCallback, inside);
            if (!inside) run();

            // Dropped from the list, it answers no more through it.
            EXPECT_EQ(client->CallScriptDll(BStr(L"letsgo"), VARIANT_FALSE, &context, BStr(L"Zed.progress"),
                                            none.Get(), reply.Put()),
                      RPC_E_INVALIDMETHOD);
            if (change == kReplacedByAnother) {
                EXPECT_EQ(client->CallScriptDll(BStr(L"letsgo"), VARIANT_FALSE, &context, BStr(L"A.name"),
                                                none.Get(), reply.Put()),
                          S_OK);
                EXPECT_EQ(reply.ToString(), CString(L"A"));
            }
            if (change == kEmptiedWhileAnotherListHoldsIt) {
                EXPECT_NE(::GetModuleHandleW(L"TestScriptPluginZed.dll"), nullptr);
                EXPECT_EQ(PluginMarker(L"destroy"), destroys);
                EXPECT_EQ(client->CallScriptDll(BStr(L"other"), VARIANT_FALSE, &context, BStr(L"Zed.name"),
                                                none.Get(), reply.Put()),
                          S_OK);
                EXPECT_EQ(Put(L"globalscriptdll:other", L""), S_OK);
            }
            EXPECT_EQ(::GetModuleHandleW(L"TestScriptPluginZed.dll"), nullptr);
            EXPECT_EQ(PluginMarker(L"destroy"), destroys + 1);
            EXPECT_EQ(PluginMarker(L"init"), inits);
            client.Reset();
            EXPECT_EQ(context.references, 1);
        }
    }
}

} // namespace
