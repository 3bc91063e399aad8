// The automation video item over a scene item of a main window: the update
// lock it holds, batched change notices, its interfaces and its end at "remove".
#include "app/CorvixMavrenVideoItem.h"

#include "app/CorvixMavrenProxy.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

class AutomationVideoItem : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
        ItemAddParams params;
        ASSERT_EQ(dlg.m_scenes.m_scenes.front()->AddItem(params, L"C:\\a.mp4", nullptr, kSourceMediaFile, &item),
                  S_OK);
        ASSERT_EQ(item->GetOwnerWindow(), &dlg);
        ASSERT_EQ(CCorvixMavrenVideoItem::CreateInstance(item.Get(), IID_ICorvixMavrenVideoItem, wrapper.PutVoid()),
                  S_OK);
        dlg.m_presentationReady = 1;
    }
    HRESULT Put(const wchar_t* name, const wchar_t* value) { return wrapper->put_Property(BStr(name), BStr(value)); }
    HRESULT Get(const wchar_t* name, CString& value)
    {
        BStr text;
        const HRESULT result = wrapper->get_Property(BStr(name), text.Put());
        value = text.ToString();
        return result;
    }
    LONG Locks() const { return item->m_updateLock; }

    CCorvixMavrenDlg dlg;
    ComPtr<CVideoItem> item;
    ComPtr<ICorvixMavrenVideoItem> wrapper;
};

TEST_F(AutomationVideoItem, LockUpdateHoldsOneCountAndRefreshGivesItBackAroundTheRebuild)
{
    CString value;
    EXPECT_EQ(Put(L"lockupdate", L"1"), S_OK);
    EXPECT_EQ(Put(L"lockupdate", L"1"), S_OK);
    EXPECT_EQ(Locks(), 1);
    EXPECT_EQ(Get(L"lockupdate", value), S_OK);
    EXPECT_EQ(value, CString(L"1"));

    EXPECT_EQ(Put(L"refresh", L"1"), S_OK);
    EXPECT_EQ(Locks(), 1);
    EXPECT_EQ(Get(L"refresh", value), E_INVALIDARG);

    EXPECT_EQ(Put(L"lockupdate", L"0"), S_OK);
    EXPECT_EQ(Locks(), 0);
    EXPECT_EQ(Put(L"lockupdate", L"1"), S_OK);
    wrapper.Reset();  // the last release gives the count back
    EXPECT_EQ(Locks(), 0);
}

TEST_F(AutomationVideoItem, ModifiedBatchesChangesIntoOneNotice)
{
    static int told;  // the presentation-changed notices
    told = 0;
    dlg.SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
    EXPECT_EQ(Put(L"modified", L"1"), S_OK);
    for (const wchar_t* alpha : {L"10", L"20", L"30"}) EXPECT_EQ(Put(L"prop:alpha", alpha), S_OK);
    EXPECT_EQ(told, 0);
    CString value;
    EXPECT_EQ(Get(L"modified", value), S_OK);
    EXPECT_EQ(value, CString(L"1"));
    EXPECT_EQ(Put(L"modified", L"0"), S_OK);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Get(L"prop:alpha", value), S_OK);
    EXPECT_EQ(value, CString(L"30"));

    // Nothing is pending any more: the release tells nobody.
    wrapper.Reset();
    EXPECT_EQ(told, 1);
    dlg.SetPresentationChangedCallback(nullptr, nullptr);
}

TEST_F(AutomationVideoItem, InterfaceIdsAnswerTheObjectOrNothing)
{
    ComPtr<IUnknown> out, self;
    ASSERT_EQ(wrapper->QueryInterface(IID_IUnknown, self.PutVoid()), S_OK);
    EXPECT_EQ(wrapper->get_Interface(BStr(L"xyz"), out.Put()), E_NOINTERFACE);
    EXPECT_EQ(wrapper->get_Interface(BStr(L"{D27CDB6C-AE6D-11CF-96B8-444553540000}"), out.Put()), E_NOINTERFACE);
    // The outside control interface is the source's engine object's, while it has one.
    const BStr control(L"{CE19786A-CC2D-46FD-8985-F50F17E278EA}");
    EXPECT_EQ(wrapper->get_Interface(control, out.Put()), E_NOINTERFACE);
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(engine->CreateObject(BStr(L"<object type=\"video\"/>"), nullptr,
                                   item->GetSource()->m_engineObject.Put()),
              S_OK);
    ASSERT_EQ(wrapper->get_Interface(control, out.Put()), S_OK);
    ComPtr<IUnknown> object;
    ASSERT_EQ(item->GetSource()->m_engineObject->QueryInterface(IID_IUnknown, object.PutVoid()), S_OK);
    ComPtr<IUnknown> answered;
    ASSERT_EQ(out->QueryInterface(IID_IUnknown, answered.PutVoid()), S_OK);
    EXPECT_EQ(answered.Get(), object.Get());
    item->GetSource()->m_engineObject.Reset();
    out.Reset();
    ASSERT_EQ(wrapper->get_Interface(BStr(L"{00020400-0000-0000-C000-000000000046}"), out.Put()), S_OK);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(out->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
    EXPECT_EQ(identity.Get(), self.Get());
    EXPECT_EQ(wrapper->put_Interface(BStr(L"x"), nullptr), E_NOTIMPL);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(wrapper->QueryInterface(IID_ISupportErrorInfo, errors.PutVoid()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_ICorvixMavrenVideoItem), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_ICorvixMavren), S_FALSE);
}

TEST_F(AutomationVideoItem, AfterRemoveEveryPropertyCallIsUnexpected)
{
    ASSERT_EQ(Put(L"lockupdate", L"1"), S_OK);
    ASSERT_EQ(Put(L"remove", L"1"), S_OK);
    EXPECT_EQ(Locks(), 0);
    CString value;
    EXPECT_EQ(Get(L"prop:alpha", value), E_UNEXPECTED);
    EXPECT_EQ(Put(L"prop:alpha", L"5"), E_UNEXPECTED);
    EXPECT_EQ(Put(L"lockupdate", L"1"), E_UNEXPECTED);
    ComPtr<IUnknown> out;
    EXPECT_EQ(wrapper->QueryInterface(IID_IDispatch, out.PutVoid()), S_OK);

    // An item outside the studio gets no video item at all.
    ComPtr<CVideoItem> outside;
    ASSERT_EQ(CreateVideoItem(outside), S_OK);
    ComPtr<IUnknown> another;
    EXPECT_EQ(CCorvixMavrenVideoItem::CreateInstance(outside.Get(), IID_IUnknown, another.PutVoid()), E_INVALIDARG);
    EXPECT_EQ(CCorvixMavrenVideoItem::CreateInstance(nullptr, IID_IUnknown, another.PutVoid()), E_INVALIDARG);
}

TEST_F(AutomationVideoItem, TheAutomationObjectsCurrentItemWrapsTheSceneItem)
{
    CCorvixMavrenProxy automation;
    ComPtr<IUnknown> current;
    EXPECT_EQ(automation.GetVideoItem(current.Put()), E_UNEXPECTED);
    ASSERT_EQ(automation.SetVideoItem(item.Get()), S_OK);
    ASSERT_EQ(automation.GetVideoItem(current.Put()), S_OK);
    ComPtr<ICorvixMavrenVideoItem> current2;
    ASSERT_EQ(current.As(current2), S_OK);
    EXPECT_EQ(static_cast<CCorvixMavrenVideoItem*>(current2.Get())->Item(), item.Get());
    EXPECT_EQ(automation.SetVideoItem(nullptr), S_OK);
    EXPECT_EQ(automation.GetVideoItem(current.Put()), E_UNEXPECTED);
}

} // namespace
