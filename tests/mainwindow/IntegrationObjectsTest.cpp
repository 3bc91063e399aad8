// The small COM objects outside parties reach the main window through: the
// eye-tracker callback, the game-source control callback and the argument list
// of plug-in calls.
#include <thread>

#include "common/Test.h"
#include "mainwindow/CorvixGameSourceControlCB.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/ScriptCallArgs.h"
#include "mainwindow/TobiiCB.h"
#include "scenes/TestSubscriber.h"

namespace {

struct Gaze {
    int32_t x, y, updated;
};

Gaze ReadGaze(CTobiiCB& tobii)
{
    ScopedLock lock(tobii.m_lock);
    return {tobii.m_gazeX, tobii.m_gazeY, tobii.m_gazeUpdated};
}

TEST(TobiiCallback, StoresWhatThePluginReportsFromItsThread)
{
    ComPtr<CTobiiCB> tobii;
    ASSERT_EQ(CTobiiCB::CreateInstance(tobii), S_OK);
    ComPtr<ICorvixScriptDllContext> context;
    ASSERT_EQ(tobii->QueryInterface(__uuidof(ICorvixScriptDllContext), context.PutVoid()), S_OK);
    BStr time(L"1"), x(L"640"), y(L"-12"), none;
    BSTR two[] = {time.Get(), x.Get()};
    BSTR nullThird[] = {time.Get(), x.Get(), none.Get()};
    BSTR three[] = {time.Get(), x.Get(), y.Get()};
    BStr registration(L"reg-7"), state(L"connected");
    BSTR one[] = {registration.Get()};
    BSTR oneState[] = {state.Get()};
    std::thread plugin([&] {
        EXPECT_EQ(context->Callback(L"TobiiGazePointEvent", two, 2), S_OK);
        EXPECT_EQ(context->Callback(L"TobiiGazePointEvent", nullThird, 3), S_OK);
        EXPECT_EQ(context->Callback(L"TobiiGazePointEvent", three, 2), S_OK);  // the count decides
    });
    plugin.join();
    EXPECT_EQ(ReadGaze(*tobii).updated, 0);
    plugin = std::thread([&] {
        EXPECT_EQ(context->Callback(L"TobiiGazePointEvent", three, 3), S_OK);
        EXPECT_EQ(context->Callback(L"TobiiRegisterEvents", one, 1), S_OK);
        EXPECT_EQ(context->Callback(L"TobiiDeviceStateEvent", oneState, 2), S_OK);  // not exactly one
        EXPECT_EQ(context->Callback(L"tobiigazepointevent", three, 3), S_OK);
        EXPECT_EQ(context->Callback(nullptr, three, 3), S_OK);
    });
    plugin.join();
    const Gaze gaze = ReadGaze(*tobii);
    EXPECT_EQ(gaze.x, 640);
    EXPECT_EQ(gaze.y, -12);
    EXPECT_EQ(gaze.updated, 1);
    EXPECT_EQ(tobii->GetRegistration(), L"reg-7");
    CString deviceState;
    EXPECT_EQ(tobii->GetDeviceState(deviceState), 0);
    EXPECT_EQ(context->Callback(L"TobiiDeviceStateEvent", oneState, 1), S_OK);
    EXPECT_EQ(tobii->GetDeviceState(deviceState), 1);
    EXPECT_EQ(deviceState, L"connected");

    tobii->Reset();
    EXPECT_EQ(ReadGaze(*tobii).updated, 0);
    EXPECT_EQ(tobii->GetDeviceState(deviceState), 0);
    EXPECT_EQ(tobii->GetRegistration(), L"");
}

TEST(TobiiCallback, ValidityAndIdentity)
{
    ComPtr<CTobiiCB> first, second;
    ASSERT_EQ(CTobiiCB::CreateInstance(first), S_OK);
    ASSERT_EQ(CTobiiCB::CreateInstance(second), S_OK);
    HANDLE breakEvent = nullptr;
    EXPECT_EQ(first->IsValid(&breakEvent), S_OK);
    EXPECT_EQ(breakEvent, first->m_validEvent.Get());
    EXPECT_EQ(WaitForSingleObject(breakEvent, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(first->IsValid(nullptr), S_OK);

    ComPtr<IUnknown> firstAgain;
    ASSERT_EQ(first->QueryInterface(IID_IUnknown, firstAgain.PutVoid()), S_OK);
    EXPECT_EQ(first->IsSameContext(firstAgain.Get()), S_OK);
    EXPECT_EQ(first->IsSameContext(static_cast<ICorvixScriptDllContext*>(second.Get())), E_FAIL);
    ComPtr<CCorvixGameSourceControlCB> other;
    ASSERT_EQ(CCorvixGameSourceControlCB::CreateInstance(other), S_OK);
    EXPECT_EQ(first->IsSameContext(static_cast<ICorvixGameSourceControlCB*>(other.Get())), E_FAIL);
    EXPECT_EQ(first->IsSameContext(nullptr), E_POINTER);
}

TEST(TobiiCallback, EveryFaceAnswersTheContextAndIUnknownOnly)
{
    ComPtr<CTobiiCB> tobii, other;
    ASSERT_EQ(CTobiiCB::CreateInstance(tobii), S_OK);
    ASSERT_EQ(CTobiiCB::CreateInstance(other), S_OK);
    const auto count = [&] {
        tobii->AddRef();
        return tobii->Release();
    };
    IUnknown* const faces[] = {static_cast<ITobiiCBPrimary*>(tobii.Get()),
                               static_cast<ICorvixScriptDllContext*>(tobii.Get()),
                               static_cast<ICorvixScriptDllTobiiCBInternal*>(tobii.Get())};
    for (IUnknown* face : faces) {
        const ULONG before = count();
        ComPtr<IUnknown> context, unknown;
        EXPECT_EQ(face->QueryInterface(__uuidof(ICorvixScriptDllContext), context.PutVoid()), S_OK);
        EXPECT_EQ(face->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
        EXPECT_EQ(count(), before + 2);
        void* dispatch = face;
        EXPECT_EQ(face->QueryInterface(IID_IDispatch, &dispatch), E_NOINTERFACE);
        EXPECT_EQ(dispatch, nullptr);
    }
    EXPECT_EQ(tobii->NonDelegatingQueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(tobii->MatchesContext(static_cast<ICorvixScriptDllContext*>(tobii.Get())), S_OK);
    EXPECT_EQ(tobii->MatchesContext(static_cast<ICorvixScriptDllContext*>(other.Get())), E_FAIL);
}

TEST(GameSourceControlCallback, EventsReachThePagesAndOnlyItsInterfaceIsAnswered)
{
    CCorvixMavrenDlg dlg;
    CPageListener page{dlg.m_appEventHandlers};
    ComPtr<CCorvixGameSourceControlCB> callback;
    ASSERT_EQ(CCorvixGameSourceControlCB::CreateInstance(callback), S_OK);
    EXPECT_EQ(callback->OnGameConnect(), S_OK);  // no owner yet: nowhere
    callback->m_owner.Attach(&dlg);
    EXPECT_EQ(callback->OnGameConnect(), S_OK);
    EXPECT_EQ(callback->OnGameDisconnect(), S_OK);
    EXPECT_EQ(page.Scripts(), (std::vector<CString>{L"AppOnEvent('OnGameConnect', '', '');",
                                                   L"AppOnEvent('OnGameDisconnect', '', '');"}));

    EXPECT_EQ(callback->QueryInterface(__uuidof(ICorvixGameSourceControlCB), nullptr), E_POINTER);
    for (const IID& iid : {__uuidof(ICorvixGameSourceControlCB), IID_IUnknown}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(callback->QueryInterface(iid, answer.PutVoid()), S_OK);
    }
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(callback->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST(ScriptCallArguments, NumbersStartTheListAndTheArrayFollowsIt)
{
    CScriptCallArgs unsignedArgs(uint32_t(4294967295u)), signedArgs(int64_t(-9000000000));
    EXPECT_EQ(CString(unsignedArgs.GetArray()[0]), L"4294967295");
    EXPECT_EQ(CString(signedArgs.GetArray()[0]), L"-9000000000");
    signedArgs.Add(L"next");
    ASSERT_EQ(signedArgs.GetCount(), 2u);
    EXPECT_EQ(CString(signedArgs.GetArray()[1]), L"next");
}

} // namespace
