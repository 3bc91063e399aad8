// Render duplicates: the engine object a description gives, the window and
// shared-texture elements, the bounds of a duplicate, and its lifetime.
#include "HtmlDialogTesting.h"
#include "app/DuplicationCtx.h"
#include "core/StringHelpers.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

class RenderDuplicate : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        engine = ControlOf(owner.m_renderEngine.Get());
        if (owner.m_views.empty()) {
            owner.m_views.emplace_back();
            CCorvixMavrenView::CreateInstance(owner.m_views.back());
        }
        window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(window);
        owner.m_renderEngine.Reset();
        StandinTest::TearDown();
    }
    CString LastDocument()
    {
        BStr xml;
        if (FAILED(engine->GetDocument(-1, xml.Put()))) return L"<missing>";
        return xml.ToString();
    }

    CCorvixMavrenDlg owner;
    ComPtr<IStandinControl> engine;
    HWND window = nullptr;
};

TEST_F(RenderDuplicate, DescriptionsGiveTheirEngineObject)
{
    const CString hwnd = FormatString(L"&hwnd:%I64d", int64_t(reinterpret_cast<INT_PTR>(window)));
    const struct {
        CString description;
        HRESULT status;
        const wchar_t* has;
        const wchar_t* lacks;
    } cases[] = {
        {L"dupworkspace,1280,720", S_OK, L"biWidth=\"1280\" biHeight=\"720\"", L"<render"},
        {L"dupworkspace_wm:0,8,8,40,3", S_OK, L"id=\"workspace_wm-0\"", L"premulalpha"},
        {L"dupworkspace,8,8,40,3", S_OK, L"biCompression=\"3\"", nullptr},
        {L"dupworkspace,8,8,40,3", S_OK, L"sceneftime=\"40\"", nullptr},
        {FormatString(L"dupworkspace:%u,8,8", unsigned(owner.m_views.size())), E_INVALIDARG, nullptr, nullptr},
        {L"dupworkspace,8,8&d3dhandle:0x10,2", S_OK, L"targethandle:8589934608", nullptr},
        {L"dupworkspace,8,8&d3dhandle: 16", S_OK, L"targethandle:16\"", nullptr},
        {L"dupworkspace,8,8" + hwnd + L"&fitwnd:2", S_OK, L"mode=\"0\" fit=\"2\"", nullptr},
        {L"dupworkspace,8,8" + hwnd + L"&fitwnd:2&d3dhandle:1", S_OK, L"fit=\"0\"", nullptr},
        {L"dupworkspace,8,8&hwnd:1", S_OK, nullptr, L"<render"},
        {L"dupworkspace,8,8&premul:1", S_OK, L"premul=\"1\"", nullptr},
        {L"dupworkspace,8,8&premul:1", S_OK, L"internal:premulalpha", nullptr},
        {L"dupworkspace,8,8&premul:1&compose:1", S_OK, L"premul=\"0\"", L"premulalpha"},
        {L"dupworkspace,8,8&mipmap:1&argb:7", S_OK, L"mipmap=\"1\"", nullptr},
        {L"dupworkspace,16385,8", E_INVALIDARG, nullptr, nullptr},
        {L"dupworkspace,0,8", E_INVALIDARG, nullptr, nullptr},
        {L"dupworkspace,8", E_INVALIDARG, nullptr, nullptr},
        {L",8,8", E_INVALIDARG, nullptr, nullptr},
        {L"dupscene:,8,8", E_INVALIDARG, nullptr, nullptr},
    };
    for (const auto& one : cases) {
        ComPtr<CDuplicationCtx> duplicate;
        const wchar_t* text = one.description.GetString();
        EXPECT_EQ(CreateRenderDuplicate(&owner, duplicate, text), one.status) << text;
        if (one.status != S_OK) {
            EXPECT_FALSE(duplicate);
            continue;
        }
        const CString xml = LastDocument();
        if (one.has) {
            EXPECT_GE(xml.Find(one.has), 0) << text << L"\n" << xml.GetString();
        }
        if (one.lacks) {
            EXPECT_LT(xml.Find(one.lacks), 0) << text << L"\n" << xml.GetString();
        }
    }
}

TEST_F(RenderDuplicate, ReleasingTheDuplicateRemovesItsEngineObject)
{
    ComPtr<CDuplicationCtx> duplicate;
    ASSERT_EQ(CreateRenderDuplicate(&owner, duplicate, L"dupworkspace,8,8"), S_OK);
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(duplicate->QueryInterface(__uuidof(IRenderEngineObject), object.PutVoid()), S_OK);
    const ComPtr<IStandinControl> record = ControlOf(object.Get());
    object.Reset();
    EXPECT_EQ(record->IsAlive(), S_OK);
    duplicate.Reset();
    EXPECT_EQ(record->IsAlive(), S_FALSE);
}

} // namespace
