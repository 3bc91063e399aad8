// Overlay layers: the page functions of an "overlay" layer and of the named
// layers opened under it, and the item overlay page's callback.
#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "HtmlDialogTesting.h"
#include "html/HtmlWindowParams.h"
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

// Layers opened the way pages open them: window.open targets of an HTML dialog.
class OverlayTargets : public StandinTest {
protected:
    void SetUp() override { ASSERT_TRUE(page.Create(CControlHtmlDlg::kTemplateId)); }
    void TearDown() override
    {
        for (auto& layer : owner.m_overlayLayers) layer.Reset();
        page.DestroyWindow();
        StandinTest::TearDown();
    }
    HRESULT Open(const wchar_t* target, ComPtr<ICefBrowser>* opened = nullptr)
    {
        const ComPtr<ICefBrowser> browser = NewStandinBrowser();
        if (opened) *opened = browser;
        return page.Callback()->OnNewWindow(BStr(L"about:blank"), browser.Get(), BStr(target), 0, BStr(L"f"));
    }
    CString Configuration(ICefBrowser* browser, const wchar_t* attribute)
    {
        return StandinDocumentValue(ControlOf(browser).Get(), -1, attribute);
    }

    CCorvixMavrenDlg owner;
    CTestHtmlDlg page{&owner};
};

TEST_F(OverlayTargets, ASecondOverlayReleasesTheFirstWithItsLayers)
{
    ComPtr<ICefBrowser> browser;
    ASSERT_EQ(Open(L"overlay", &browser), 0);
    ASSERT_EQ(Open(L"layer_a_b"), 0);
    const ComPtr<IStandinControl> firstHud = FindStandin(L"hud"), firstSurface = FindStandin(L"hudlayer");
    EXPECT_TRUE(JournalHas(firstHud.Get(), L"Attach(window, browser)"));
    EXPECT_TRUE(JournalHas(firstHud.Get(), L"CreateLayer(browser)"));
    EXPECT_TRUE(JournalHas(ControlOf(browser.Get()).Get(), L"SetCallback(callback)"));
    ASSERT_EQ(owner.m_overlayLayers[0]->m_namedLayers.count(L"a_b"), 1u);
    EXPECT_EQ(owner.m_overlayLayers[0]->m_name, L"");

    ASSERT_EQ(Open(L"overlay"), 0);
    EXPECT_EQ(firstHud->IsAlive(), S_FALSE);
    EXPECT_EQ(firstSurface->IsAlive(), S_FALSE);
    EXPECT_TRUE(owner.m_overlayLayers[0]->m_namedLayers.empty());
    EXPECT_FALSE(owner.m_overlayLayers[1]);
}

TEST_F(OverlayTargets, NamedLayersNeedTheirKindsOverlayAndReplaceTheirName)
{
    EXPECT_EQ(Open(L"layer_x"), 1);
    ASSERT_EQ(Open(L"overlay"), 0);
    EXPECT_EQ(Open(L"layerm_x"), 1);  // "layerm_" goes into "overlaym"
    EXPECT_EQ(Open(L"layer_"), 1);
    ASSERT_EQ(Open(L"layer_x"), 0);
    const ComPtr<IStandinControl> first = FindStandin(L"hudlayer");
    ASSERT_EQ(Open(L"layer_x"), 0);
    EXPECT_EQ(first->IsAlive(), S_FALSE);
    EXPECT_EQ(owner.m_overlayLayers[0]->m_namedLayers.size(), 1u);
    EXPECT_EQ(owner.m_overlayLayers[0]->m_namedLayers[L"x"]->m_name, L"x");
}

TEST_F(OverlayTargets, TheBrowserIsCreatedWithTheSwitchesOfItsWindowOptions)
{
    CHtmlWindowParams fast;
    fast.flags = kWindowFrameRate60 | kWindowExclusiveZoom;
    page.SetNamedWindowParams(L"overlaym", fast);
    ComPtr<ICefBrowser> plain, fastBrowser;
    ASSERT_EQ(Open(L"overlay", &plain), 0);
    ASSERT_EQ(Open(L"overlaym", &fastBrowser), 0);
    EXPECT_EQ(Configuration(plain.Get(), L"windowless_frame_rate"), L"<missing>");
    EXPECT_EQ(Configuration(plain.Get(), L"exclusivezoom"), L"<missing>");
    EXPECT_EQ(Configuration(fastBrowser.Get(), L"windowless_frame_rate"), L"60");
    EXPECT_EQ(Configuration(fastBrowser.Get(), L"exclusivezoom"), L"1");
    EXPECT_EQ(owner.m_overlayLayers[1]->m_kind, 1u);
}

TEST_F(OverlayTargets, AFailingStepLeavesNoLayerOfThatKind)
{
    for (const wchar_t* step : {L"hr:Attach", L"hr:Create"}) {
        ASSERT_EQ(Open(L"overlay"), 0);
        ASSERT_EQ(Open(L"layer_kept"), 0);
        StandinRegistry()->ScriptNext(BStr(step[3] == L'A' ? L"hud" : L"browser"), BStr(step), BStr(L"0x80004005"));
        EXPECT_EQ(Open(L"overlay"), 1) << step;
        EXPECT_FALSE(owner.m_overlayLayers[0]) << step;
        StandinRegistry()->Reset();
    }
    ASSERT_EQ(Open(L"overlay"), 0);
    ASSERT_EQ(Open(L"layer_x"), 0);
    ScriptStandin(FindStandin(L"hud").Get(), L"hr:CreateLayer", L"0x80004005");
    EXPECT_EQ(Open(L"layer_x"), 1);
    EXPECT_TRUE(owner.m_overlayLayers[0]->m_namedLayers.empty());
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
