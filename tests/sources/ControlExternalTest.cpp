// The external object of a page in the web-browser control: names, argument
// rules and the nine functions.
#include <vector>

#include "sources/SourceWorld.h"
#include "platform/Variant.h"

namespace {

// The external object as the page reaches it: bound "ActiveX:External" on the
// "activex" object of a page shown in the web-browser control.
class ControlExternal : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.OwnWindowAndEngine());
        world.source->m_type = kSourceWebPage;
        world.source->m_browserType = 1;
        world.source->m_item = L"http://h/p.html";
        ASSERT_EQ(world.source->Connect(), S_OK);
        ComPtr<IUnknown> bound;
        ASSERT_EQ(world.EngineObject()->FindObject(BStr(L"bound:ActiveX:External"), bound.Put()), S_OK);
        ASSERT_EQ(bound->QueryInterface(IID_IDispatch, external.PutVoid()), S_OK);
    }
    void TearDown() override
    {
        external.Reset();
        world.source->Disconnect();
        StandinTest::TearDown();
    }

    DISPID Id(const wchar_t* name)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        external->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        return id;
    }
    // Calls 'name' with the arguments in parameter-array order (the last script argument first).
    HRESULT Call(const wchar_t* name, std::vector<Variant> arguments, Variant* result = nullptr,
                 WORD flags = DISPATCH_METHOD)
    {
        DISPPARAMS parameters{arguments.empty() ? nullptr : arguments.data(), nullptr, UINT(arguments.size()), 0};
        Variant ignored;
        return external->Invoke(Id(name), IID_NULL, 0, flags, &parameters, result ? result->Put() : ignored.Put(),
                                nullptr, nullptr);
    }

    SourceWorld world;
    ComPtr<IDispatch> external;
};

TEST_F(ControlExternal, NamesAreExactAndUnknownOnesStillLetTheOthersThrough)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"GetVolume"), const_cast<LPOLESTR>(L"getvolume"),
                        const_cast<LPOLESTR>(L"CopyToClipboard")};
    DISPID ids[3] = {};
    EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ids[2], 9);

    Variant result;
    EXPECT_EQ(Call(L"GetVolume", {}, &result, DISPATCH_PROPERTYGET), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(L"GetVolume", {}, &result, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(external->Invoke(10, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);

    // Names only: the object has no type information to give.
    UINT count = 1;
    EXPECT_EQ(external->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 0u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(external->GetTypeInfo(0, 0, info.Put()), E_NOTIMPL);
}

TEST_F(ControlExternal, ArgumentsMustBeTextsOfTheExactCount)
{
    Variant nullText;
    nullText.vt = VT_BSTR;
    const struct {
        const wchar_t* name;
        std::vector<Variant> arguments;
    } refused[] = {
        {L"GetGlobalProperty", {}},
        {L"GetGlobalProperty", {Variant(L"a"), Variant(L"b")}},
        {L"GetLocalProperty", {Variant(int32_t(1))}},
        {L"SetParams", {nullText}},
        {L"SetLocalProperty", {Variant(L"a")}},
        {L"SetLocalProperty", {Variant(L"a"), Variant(int32_t(1))}},
    };
    for (const auto& c : refused) EXPECT_EQ(Call(c.name, c.arguments), E_INVALIDARG) << c.name;
}

TEST_F(ControlExternal, FunctionsAnswerFromTheSourceAndTheMainWindow)
{
    world.dlg.m_pages.itemProperties[L"Key"] = L"v";
    Variant result;
    ASSERT_EQ(Call(L"GetGlobalProperty", {Variant(L"Key")}, &result), S_OK);
    EXPECT_EQ(result.ToString(), L"v");  // the name as given, not lower-cased

    const struct {
        const wchar_t* path;
        const wchar_t* configuration;
    } paths[] = {{L"C:\\p.html*x", L"x"}, {L"<p>*x</p>", L""}, {L"*x", L""}, {L"C:\\p.html", L""}};
    for (const auto& c : paths) {
        world.source->m_item = c.path;
        ASSERT_EQ(Call(L"GetConfiguration", {}, &result), S_OK);
        EXPECT_EQ(result.ToString(), c.configuration) << c.path;
    }

    // The first array entry (the last script argument) is the name.
    world.source->m_volume = 100;
    ASSERT_EQ(Call(L"SetLocalProperty", {Variant(L"prop:volume"), Variant(L"40")}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(world.source->m_volume, 40);
    ASSERT_EQ(Call(L"GetLocalProperty", {Variant(L"no-such-property")}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(result.bstrVal, nullptr);

    EXPECT_TRUE(FAILED(Call(L"SetRenderParams", {Variant(L"<r")})));
    world.source->m_browserRightClick = 0;
    ASSERT_EQ(Call(L"SetParams", {Variant(L"<r><RightClickEnabled>true</RightClickEnabled></r>")}, &result), S_OK);
    EXPECT_EQ(world.source->m_browserRightClick, 1);
    CString params;
    ASSERT_EQ(world.source->PropertyCall(L"prop:SwfParams", params, 1, 255), S_OK);
    EXPECT_EQ(params, L"<r><RightClickEnabled>true</RightClickEnabled></r>");
    // The text is kept before it is parsed: one that does not parse fails the call but is still the answer.
    EXPECT_TRUE(FAILED(Call(L"SetParams", {Variant(L"<r")})));
    ASSERT_EQ(world.source->PropertyCall(L"prop:SwfParams", params, 1, 255), S_OK);
    EXPECT_EQ(params, L"<r");
}

TEST_F(ControlExternal, TheObjectAnswersNothingOnceItsSourceDisconnected)
{
    Variant volume;
    EXPECT_EQ(Call(L"GetVolume", {}, &volume), S_OK);
    world.source->Disconnect();
    EXPECT_EQ(Call(L"GetVolume", {}, &volume), E_UNEXPECTED);
}

} // namespace
