// The proxies between the program's plug-in contexts (lists of BSTR) and an
// automation client's twins of them (SAFEARRAYs of BSTR).
#include <vector>

#include "app/CorvixMavrenHostContextProxy.h"
#include "app/CorvixMavrenScriptDllCtxProxy.h"
#include "app/CorvixScriptDllContextProxy.h"
#include "ClientTesting.h"
#include "common/Test.h"
#include "platform/BStr.h"
#include "platform/BstrArray.h"

namespace {

// Texts as they came; null texts as "(null)".
std::vector<CString> Texts(BSTR* strings, UINT count)
{
    std::vector<CString> texts;
    for (UINT index = 0; index < count; ++index) texts.push_back(strings[index] ? CString(strings[index]) : L"(null)");
    return texts;
}

// The client's answer context: records every array it gets and answers IsValid as scripted.
class ClientContext : public Fake<ICorvixMavrenScriptDllContext> {
public:
    STDMETHODIMP Callback(BSTR function, SAFEARRAY* parameters) override
    {
        functions.push_back(function);
        LONG lower = -1;
        SafeArrayGetLBound(parameters, 1, &lower);
        lowerBounds.push_back(lower);
        BstrArrayView view;
        EXPECT_EQ(view.Open(parameters), S_OK);
        arrays.push_back(Texts(view.Strings(), view.Count()));
        return S_OK;
    }
    STDMETHODIMP IsValid(INT_PTR* breakEvent) override
    {
        *breakEvent = validEvent;
        return validAnswer;
    }
    std::vector<CString> functions;
    std::vector<LONG> lowerBounds;
    std::vector<std::vector<CString>> arrays;
    INT_PTR validEvent = 0x1234;
    HRESULT validAnswer = S_OK;
};

// The program's own context of a caller: records what the client answers.
class InternalContext : public Fake<ICorvixScriptDllContext> {
public:
    STDMETHODIMP Callback(const wchar_t* function, BSTR* parameters, UINT count) override
    {
        functions.push_back(function);
        answers.push_back(Texts(parameters, count));
        return S_OK;
    }
    STDMETHODIMP IsValid(HANDLE*) override { return S_OK; }
    STDMETHODIMP IsSameContext(IUnknown*) override { return E_FAIL; }
    std::vector<CString> functions;
    std::vector<std::vector<CString>> answers;
};

// The client's host: records the host calls and keeps their answer paths.
class ClientHost : public Fake<ICorvixMavrenHostContext> {
public:
    STDMETHODIMP Call(BSTR function, SAFEARRAY* parameters, ICorvixMavrenScriptDllContext* answer) override
    {
        functions.push_back(function);
        nullArray = nullArray || !parameters;
        BstrArrayView view;
        EXPECT_EQ(view.Open(parameters), S_OK);
        arrays.push_back(Texts(view.Strings(), view.Count()));
        answerPath = answer;
        return S_FALSE;
    }
    std::vector<CString> functions;
    std::vector<std::vector<CString>> arrays;
    bool nullArray = false;
    ComPtr<ICorvixMavrenScriptDllContext> answerPath;
};

TEST(ContextProxies, PluginAnswersReachTheClientAsArraysFromZeroWithNullsKept)
{
    ClientContext client;
    {
        ComPtr<CCorvixMavrenScriptDllCtxProxy> proxy;
        ASSERT_EQ(CCorvixMavrenScriptDllCtxProxy::CreateInstance(proxy, &client), S_OK);
        BStr first(L"a"), third(L"c");
        BSTR strings[] = {first, nullptr, third};
        EXPECT_EQ(proxy->Callback(L"OnDone", strings, 3), S_OK);
        EXPECT_EQ(proxy->Callback(L"OnEmpty", nullptr, 5), S_OK);
        EXPECT_EQ(client.references, 2);  // the proxy holds one reference
    }
    EXPECT_EQ(client.references, 1);
    EXPECT_EQ(client.functions, (std::vector<CString>{L"OnDone", L"OnEmpty"}));
    EXPECT_EQ(client.lowerBounds, (std::vector<LONG>{0, 0}));
    EXPECT_EQ(client.arrays, (std::vector<std::vector<CString>>{{L"a", L"(null)", L"c"}, {}}));

    ComPtr<CCorvixMavrenScriptDllCtxProxy> empty;
    ASSERT_EQ(CCorvixMavrenScriptDllCtxProxy::CreateInstance(empty, nullptr), S_OK);
    EXPECT_EQ(empty->Callback(L"x", nullptr, 0), E_UNEXPECTED);
}

TEST(ContextProxies, SameClientObjectBehindTwoProxiesIsTheSameContext)
{
    ClientContext client, other;
    ComPtr<CCorvixMavrenScriptDllCtxProxy> first, second, third;
    ASSERT_EQ(CCorvixMavrenScriptDllCtxProxy::CreateInstance(first, &client), S_OK);
    ASSERT_EQ(CCorvixMavrenScriptDllCtxProxy::CreateInstance(second, &client), S_OK);
    ASSERT_EQ(CCorvixMavrenScriptDllCtxProxy::CreateInstance(third, &other), S_OK);
    EXPECT_EQ(first->IsSameContext(static_cast<ICorvixScriptDllContext*>(second.Get())), S_OK);
    EXPECT_EQ(first->IsSameContext(static_cast<ICorvixScriptDllContext*>(third.Get())), E_FAIL);
    InternalContext internal;
    EXPECT_EQ(first->IsSameContext(&internal), E_FAIL);
    EXPECT_EQ(first->IsSameContext(nullptr), E_POINTER);
}

TEST(ContextProxies, BreakEventIsTheProxysOwnAndIsSetOnceTheClientIsGone)
{
    ClientContext client;
    ComPtr<CCorvixMavrenScriptDllCtxProxy> proxy;
    ASSERT_EQ(CCorvixMavrenScriptDllCtxProxy::CreateInstance(proxy, &client), S_OK);
    HANDLE breakEvent = nullptr;
    ASSERT_EQ(proxy->IsValid(&breakEvent), S_OK);
    ASSERT_NE(breakEvent, nullptr);
    EXPECT_NE(breakEvent, reinterpret_cast<HANDLE>(client.validEvent));  // not the client's number
    EXPECT_EQ(WaitForSingleObject(breakEvent, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(proxy->IsValid(nullptr), S_OK);  // the event is optional

    for (HRESULT gone : {RPC_E_DISCONNECTED, HRESULT(RPC_E_SERVER_DIED_DNE)}) {
        ComPtr<CCorvixMavrenScriptDllCtxProxy> ending;
        ASSERT_EQ(CCorvixMavrenScriptDllCtxProxy::CreateInstance(ending, &client), S_OK);
        client.validAnswer = gone;
        EXPECT_EQ(ending->IsValid(nullptr), gone);  // sets the event all the same
        HANDLE set = nullptr;
        EXPECT_EQ(ending->IsValid(&set), gone);
        EXPECT_EQ(WaitForSingleObject(set, 0), DWORD(WAIT_OBJECT_0));
    }
    EXPECT_EQ(WaitForSingleObject(breakEvent, 0), DWORD(WAIT_TIMEOUT));  // the first proxy's stays unset
}

TEST(ContextProxies, HostCallsReachTheClientWithAnArrayAndAnAnswerPath)
{
    ClientHost host;
    InternalContext caller;
    ComPtr<CCorvixMavrenHostContextProxy> proxy;
    ASSERT_EQ(CCorvixMavrenHostContextProxy::CreateInstance(proxy), S_OK);
    EXPECT_EQ(proxy->Call(BStr(L"f"), nullptr, 0, &caller), E_UNEXPECTED);
    proxy->SetTarget(&host);
    EXPECT_EQ(proxy->Call(nullptr, nullptr, 0, &caller), E_POINTER);

    // No parameters: an empty array, not a null one; the client's answer comes back.
    EXPECT_EQ(proxy->Call(BStr(L"GetTime"), nullptr, 0, &caller), S_FALSE);
    EXPECT_FALSE(host.nullArray);
    ASSERT_TRUE(host.answerPath);

    // The client answers through the path it kept.
    SafeArrayOwner answer;
    BStr text(L"12:00");
    BSTR strings[] = {text, nullptr};
    ASSERT_EQ(CreateBstrArray(strings, 2, answer.Put()), S_OK);
    EXPECT_EQ(host.answerPath->Callback(BStr(L"OnTime"), answer.Get()), S_OK);

    // An answer of VARIANTs is refused and reaches nobody.
    SafeArrayOwner variants(SafeArrayCreateVector(VT_VARIANT, 0, 1));
    EXPECT_EQ(host.answerPath->Callback(BStr(L"OnBad"), variants.Get()), E_INVALIDARG);
    EXPECT_EQ(caller.functions, (std::vector<CString>{L"OnTime"}));
    EXPECT_EQ(caller.answers, (std::vector<std::vector<CString>>{{L"12:00", L"(null)"}}));
    EXPECT_EQ(host.arrays, (std::vector<std::vector<CString>>{{}}));
    host.answerPath.Reset();
    EXPECT_EQ(caller.references, 1);  // the answer path let the caller go
}

} // namespace
