// The HTML dialog's render-engine objects: the "cef" object fed by the dialog's
// browser, the scene placing it, its updates, and the encoder check.
#include "HtmlDialogTesting.h"
#include "core/StringHelpers.h"
#include "html/HtmlWindowParams.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

class HtmlRenderObjects : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        engine = ControlOf(owner.m_renderEngine.Get());
    }
    void TearDown() override
    {
        owner.m_renderEngine.Reset();
        StandinTest::TearDown();
    }
    // Opens 'dialog' with a stand-in browser and the window flags given.
    void Open(CTestHtmlDlg& dialog, uint32_t flags)
    {
        dialog.m_windowFlags = flags;
        dialog.AttachBrowser(NewStandinBrowser().Get());
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    }
    CString Document(LONG index)
    {
        BStr xml;
        if (FAILED(engine->GetDocument(index, xml.Put()))) return L"<missing>";
        return xml.ToString();
    }

    CCorvixMavrenDlg owner;
    ComPtr<IStandinControl> engine;
};

CString ExpectedScene(CControlHtmlDlg& dialog, const CString& cefId)
{
    RECT client{};
    ::GetClientRect(dialog.m_hWnd, &client);
    const int64_t window = int64_t(reinterpret_cast<INT_PTR>(dialog.m_hWnd));
    return FormatString(L"<object id=\"%s\" type=\"scene\">\r\n"
                        L"\t<render left=\"0\" top=\"0\" right=\"%d\" bottom=\"%d\" hwnd=\"%I64d\" />\r\n"
                        L"\t<object id=\"%s\" pos=\"9\" minfilter=\"1\" magfilter=\"1\" color=\"4294967295\">\r\n"
                        L"\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t</object>\r\n"
                        L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"0\" biBitCount=\"32\" />\r\n"
                        L"\t<params composition=\"1\" />\r\n</object>",
                        dialog.m_mixId, int(client.right), int(client.bottom), window, cefId, int(client.right),
                        int(client.bottom));
}

TEST_F(HtmlRenderObjects, AnOffscreenDialogRegistersItsBrowserAndTheSceneThatPlacesIt)
{
    CTestHtmlDlg dialog(&owner);
    Open(dialog, kWindowOffscreen);
    ASSERT_NE(dialog.m_mixObject, nullptr);
    ASSERT_NE(dialog.m_cefObject, nullptr);
    EXPECT_TRUE(dialog.m_cefObjectId.Find(L"htmldlg-cef-") == 0 && dialog.m_cefObjectId.Find(L'{') < 0 &&
                dialog.m_cefObjectId.Find(L'}') < 0)
        << dialog.m_cefObjectId.GetString();
    EXPECT_EQ(dialog.m_mixId.Find(L"htmldlg-mix-"), 0);

    const int64_t window = int64_t(reinterpret_cast<INT_PTR>(dialog.m_hWnd));
    EXPECT_EQ(Document(0), FormatString(L"<object id=\"%s\" type=\"cef\">\r\n\t<bitmapinfoheader/>\r\n\t<event hWnd=\"%I64d\" "
                                        L"Msg=\"1049\" wParam=\"0\"/>\r\n\t<data value=\"%I64d\"/>\r\n</object>",
                                        dialog.m_cefObjectId, window, window));
    EXPECT_EQ(Document(1), ExpectedScene(dialog, dialog.m_cefObjectId));
    // The engine draws the dialog's own browser.
    ComPtr<ICefBrowser> drawn;
    ASSERT_EQ(dialog.m_cefObject->QueryInterface(__uuidof(ICefBrowser), drawn.PutVoid()), S_OK);
    EXPECT_EQ(drawn.Get(), dialog.m_browser.Get());

    // A resize hands the scene its new rectangle under the same ids.
    const CString cefId = dialog.m_cefObjectId, mixId = dialog.m_mixId;
    dialog.SetWindowPos(nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const ComPtr<IStandinControl> mix = ControlOf(dialog.m_mixObject.Get());
    BStr last;
    LONG count = 0;
    ASSERT_EQ(mix->GetDocumentCount(&count), S_OK);
    ASSERT_GE(count, 2);
    ASSERT_EQ(mix->GetDocument(count - 1, last.Put()), S_OK);
    EXPECT_EQ(last.ToString(), ExpectedScene(dialog, cefId));
    EXPECT_EQ(dialog.m_mixId, mixId);

    // Another dialog gets ids of its own.
    CTestHtmlDlg second(&owner);
    Open(second, kWindowOffscreen);
    EXPECT_NE(second.m_cefObjectId, cefId);
    EXPECT_NE(second.m_mixId, mixId);
}

// Whether the engine objects watched were alive when the watched window got WM_DESTROY.
struct DestroyWatch {
    static inline HWND window = nullptr;
    static inline std::vector<ComPtr<IStandinControl>> objects;
    static inline std::vector<HRESULT> alive;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == window && message->message == WM_DESTROY)
            for (const ComPtr<IStandinControl>& object : objects) alive.push_back(object->IsAlive());
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

TEST_F(HtmlRenderObjects, TheEngineObjectsGoBeforeTheDialogsWindow)
{
    auto dialog = std::make_unique<CTestHtmlDlg>(&owner);
    Open(*dialog, kWindowOffscreen);
    ASSERT_NE(dialog->m_mixObject, nullptr);
    DestroyWatch::window = dialog->m_hWnd;
    DestroyWatch::objects = {ControlOf(dialog->m_mixObject.Get()), ControlOf(dialog->m_cefObject.Get())};
    const HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &DestroyWatch::Hook, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    dialog.reset();
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(DestroyWatch::alive, (std::vector<HRESULT>{S_FALSE, S_FALSE}));
    DestroyWatch::objects.clear();
}

TEST_F(HtmlRenderObjects, NothingIsRegisteredForShownPagesOrWhenTheBrowserIsNotAnswered)
{
    for (const uint32_t flags : {0u, uint32_t(kWindowOffscreen | kWindowLayered)}) {
        CTestHtmlDlg dialog(&owner);
        Open(dialog, flags);
        EXPECT_EQ(dialog.m_mixObject, nullptr) << flags;
        EXPECT_FALSE(JournalHas(engine.Get(), L"CreateObject(doc#0, pixels)")) << flags;
    }

    ASSERT_EQ(ScriptStandin(engine.Get(), L"cefbrowser", L"none"), S_OK);
    CTestHtmlDlg refused(&owner);
    Open(refused, kWindowOffscreen);
    EXPECT_EQ(refused.m_cefObject, nullptr);
    EXPECT_EQ(refused.m_mixObject, nullptr);
    for (LONG index : {0, 1}) {
        const ComPtr<IStandinControl> object = FindStandin(L"object", index);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->IsAlive(), S_FALSE) << index;  // both released
    }
    refused.UpdateRenderObject();  // nothing to update
}

TEST_F(HtmlRenderObjects, TheEncoderCheckCarriesThePageTextAsOneAttribute)
{
    CTestHtmlDlg dialog(&owner);
    EXPECT_EQ(dialog.CheckEncoder(L"a\" value=\"x"), S_OK);
    EXPECT_EQ(StandinDocumentValue(engine.Get(), 0, L"data\\filename"), CString(L"a\" value=\"x"));
    EXPECT_EQ(StandinDocumentValue(engine.Get(), 0, L"data\\value"), CString(L"workspace_wm-0"));
    EXPECT_EQ(StandinDocumentValue(engine.Get(), 0, L"type"), CString(L"encode"));

    ASSERT_EQ(ScriptStandin(engine.Get(), L"hr:CreateObject", L"0x80004005"), S_OK);
    EXPECT_EQ(dialog.CheckEncoder(L"h264"), E_FAIL);
    CTestHtmlDlg orphan;
    EXPECT_EQ(orphan.CheckEncoder(L"h264"), E_FAIL);
}

} // namespace
