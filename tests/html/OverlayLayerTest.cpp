// Overlay layers: the page functions of an "overlay" layer and of the named
// layers opened under it, and the item overlay page's callback.
#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "interfaces/BrowserHost.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "scenes/VideoItem.h"

namespace {

class OverlayLayer : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ASSERT_EQ(Open(L"overlay", overlay), S_OK);
        ASSERT_EQ(Open(L"layer_chat", chat), S_OK);
        dlg.m_settings.SetGsUniqueId(L"studio1");
    }
    void TearDown() override
    {
        overlay.Reset();
        chat.Reset();
        for (auto& layer : dlg.m_overlayLayers) layer.Reset();
        StandinTest::TearDown();
    }
    HRESULT Open(const wchar_t* target, ComPtr<CCorvixMavrenOverlayLayer>& layer)
    {
        ComPtr<ICefBrowser> browser;
        RETURN_IF_FAILED(host->CreateBrowser(browser.Put()));
        return CCorvixMavrenOverlayLayer::Open(&dlg, target, browser.Get(), nullptr, &layer);
    }
    // The page of 'layer' calls 'name'; the result as text ("true"/"false" for VT_BOOL).
    HRESULT Call(CCorvixMavrenOverlayLayer* layer, const wchar_t* name, std::vector<Variant> arguments,
                 CString* text = nullptr)
    {
        Variant result;
        const HRESULT hr = layer->m_callback->OnExternalCall(BStr(name), arguments.data(), LONG(arguments.size()),
                                                             nullptr, 0, result.Put());
        if (text) *text = result.vt == VT_BOOL ? CString(result.boolVal ? L"true" : L"false") : result.ToString();
        return hr;
    }
    ComPtr<IStandinControl> Hud() const { return FindStandin(L"hud"); }
    ComPtr<IStandinControl> Surface() const { return ControlOf(chat->m_surface.Get()); }

    CCorvixMavrenDlg dlg;
    ComPtr<IBrowserHost> host;
    ComPtr<CCorvixMavrenOverlayLayer> overlay, chat;
};

TEST_F(OverlayLayer, NamesAreTheTwentyFiveInTheirOrder)
{
    BStr names;
    ASSERT_EQ(overlay->m_callback->GetExternalNames(names.Put()), S_OK);
    EXPECT_EQ(names.ToString(),
              L"Connect,GetFramerate,GetOriginalResolution,GetFramerateLastUpdate,GetOrder,GetLayerOrder,SetOrder,"
              L"SetLayerOrder,GetVisible,GetLayerVisible,SetVisible,SetLayerVisible,GetTransparent,"
              L"GetLayerTransparent,SetTransparent,SetLayerTransparent,GetPosition,GetLayerPosition,SetPosition,"
              L"SetLayerPosition,GetBrowserZoom,GetLayerBrowserZoom,SetBrowserZoom,SetLayerBrowserZoom,"
              L"GetCorvixWindowType");
    EXPECT_EQ(overlay->m_callback->GetExternalNames(nullptr), E_POINTER);
}

TEST_F(OverlayLayer, EachFormFindsItsTargetAndItsArguments)
{
    ScriptStandin(Surface(), L"answer:Order", L"7");
    const struct {
        CCorvixMavrenOverlayLayer* layer;
        const wchar_t* name;
        std::vector<Variant> arguments;
        HRESULT hr;
        const wchar_t* answer;
    } cases[] = {
        {overlay.Get(), L"GetOrder", {}, E_UNEXPECTED, L""},  // the overlay has no surface
        {overlay.Get(), L"GetLayerOrder", {Variant(L"chat")}, S_OK, L"7"},
        {overlay.Get(), L"GetLayerOrder", {Variant(L"other")}, E_UNEXPECTED, L""},
        {overlay.Get(), L"GetLayerOrder", {}, E_INVALIDARG, L""},
        {overlay.Get(), L"GetLayerOrder", {Variant(int32_t(1))}, E_INVALIDARG, L""},
        {chat.Get(), L"GetOrder", {}, S_OK, L"7"},
        {chat.Get(), L"Connect", {Variant(L"a"), Variant(L"1"), Variant(L"2")}, E_UNEXPECTED, L""},
        {overlay.Get(), L"Connect", {Variant(L"a"), Variant(L"1")}, E_INVALIDARG, L""},
        {chat.Get(), L"SetOrder", {Variant(L"1"), Variant(L"2")}, E_INVALIDARG, L""},
        {overlay.Get(), L"SetLayerOrder", {Variant(L"chat")}, E_INVALIDARG, L""},
        {chat.Get(), L"SetPosition", {Variant(L"1"), Variant(L"2"), Variant(L"3")}, E_INVALIDARG, L""},
        {overlay.Get(), L"SetLayerPosition", {Variant(L"chat"), Variant(L"1"), Variant(L"2"), Variant(L"3"),
                                              Variant(L"4")}, S_OK, L"true"},
        {chat.Get(), L"GetPosition", {}, S_OK, L"1,2,3,4"},
        {chat.Get(), L"getorder", {}, E_NOTIMPL, L""},
        {overlay.Get(), L"GetCorvixWindowType", {}, S_OK, L"hud"},
        {chat.Get(), L"GetCorvixWindowType", {}, S_OK, L"hud"},
    };
    for (const auto& c : cases) {
        CString answer;
        EXPECT_EQ(Call(c.layer, c.name, c.arguments, &answer), c.hr) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
    }
    EXPECT_EQ(overlay->m_callback->OnExternalCall(nullptr, nullptr, 0, nullptr, 0, nullptr), E_POINTER);
}

TEST_F(OverlayLayer, ValuesAreConvertedAsTheCLibraryReadsThem)
{
    CString answer;
    ASSERT_EQ(Call(overlay.Get(), L"Connect", {Variant(L"abc"), Variant(L"abc"), Variant(L" 12x")}, &answer), S_OK);
    EXPECT_EQ(answer, L"true");
    EXPECT_EQ(JournalOf(Hud()).back(), L"Connect(abc, 0, 12, 0, 0, 0, 0, studio1)");

    ASSERT_EQ(Call(chat.Get(), L"SetBrowserZoom", {Variant(L"1.25")}, &answer), S_OK);
    ASSERT_EQ(Call(chat.Get(), L"GetBrowserZoom", {}, &answer), S_OK);
    EXPECT_EQ(answer, L"1.250000");
    ASSERT_EQ(Call(overlay.Get(), L"SetLayerBrowserZoom", {Variant(L"chat"), Variant(L"x")}, &answer), S_OK);
    ASSERT_EQ(Call(chat.Get(), L"GetBrowserZoom", {}, &answer), S_OK);
    EXPECT_EQ(answer, L"0.000000");

    ScriptStandin(Hud(), L"answer:GetFramerate", L"59.94,60");
    ASSERT_EQ(Call(overlay.Get(), L"GetFramerate", {}, &answer), S_OK);
    EXPECT_EQ(answer, L"59.939999,60.000000");
    ScriptStandin(Hud(), L"hr:GetOriginalResolution", L"0x80004005");
    ASSERT_EQ(Call(overlay.Get(), L"GetOriginalResolution", {}, &answer), S_OK);
    EXPECT_EQ(answer, L"");  // a failed reading is an empty text
    ScriptStandin(Surface(), L"hr:SetVisible", L"0x80004005");
    ASSERT_EQ(Call(chat.Get(), L"SetVisible", {Variant(L"1")}, &answer), S_OK);
    EXPECT_EQ(answer, L"false");
}

TEST_F(OverlayLayer, AGoneLayerAnswersNothing)
{
    const ComPtr<CCorvixMavrenOverlayCB> callback = chat->m_callback;
    overlay->m_namedLayers.clear();
    chat.Reset();
    CString answer;
    Variant none;
    EXPECT_EQ(callback->OnExternalCall(BStr(L"GetCorvixWindowType"), &none, 0, nullptr, 0, none.Put()),
              E_UNEXPECTED);
    BStr mime, content;
    EXPECT_EQ(callback->GetResource(BStr(L"html:x"), mime.Put(), content.Put()), E_UNEXPECTED);
    EXPECT_EQ(Call(overlay.Get(), L"GetLayerOrder", {Variant(L"chat")}, &answer), E_UNEXPECTED);
}

TEST(ItemOverlayCallback, ServesNoFunctionsAndNoResourcesOnceDetached)
{
    ComPtr<CVideoItem> item;
    CreateVideoItem(item);
    ComPtr<CVideoItemCefOverlayCB> callback;
    ASSERT_EQ(CVideoItemCefOverlayCB::Create(item.Get(), callback), S_OK);
    BStr names, mime, content;
    EXPECT_EQ(callback->GetExternalNames(names.Put()), S_FALSE);
    EXPECT_EQ(callback->OnExternalCall(BStr(L"f"), nullptr, 0, nullptr, 0, nullptr), S_FALSE);
    EXPECT_EQ(callback->GetResource(BStr(L"html:x"), nullptr, content.Put()), E_POINTER);
    EXPECT_EQ(callback->GetResource(BStr(L"html:x"), mime.Put(), content.Put()), E_FAIL);  // no main window
    callback->Detach();
    EXPECT_EQ(callback->GetResource(BStr(L"html:x"), mime.Put(), content.Put()), E_FAIL);
    EXPECT_EQ(callback->OnLoadEnd(nullptr, 200), S_OK);
}

} // namespace
