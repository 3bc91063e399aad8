#include "common/Test.h"
#include "platform/BStr.h"
#include "sources/PanoramaNavigate.h"

TEST(PanoramaNavigate, AnswersTheBrowserInterfaceOnly)
{
    ComPtr<CPanoramaNavigate> navigate;
    ASSERT_EQ(S_OK, CPanoramaNavigate::Create(navigate));

    ComPtr<ICefBrowser> browser;
    EXPECT_EQ(S_OK, navigate->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid()));
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(S_OK, browser->QueryInterface(IID_IUnknown, unknown.PutVoid()));
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(E_NOINTERFACE, browser->QueryInterface(IID_IDispatch, dispatch.PutVoid()));
    EXPECT_EQ(E_POINTER, browser->QueryInterface(IID_IUnknown, nullptr));
}

TEST(PanoramaNavigate, PageOperationsAreNotServed)
{
    ComPtr<CPanoramaNavigate> navigate;
    ASSERT_EQ(S_OK, CPanoramaNavigate::Create(navigate));
    ICefBrowser* browser = navigate.Get();
    const BStr url(L"https://example.invalid/");
    EXPECT_EQ(E_NOTIMPL, browser->LoadUrl(url));
    EXPECT_EQ(E_NOTIMPL, browser->LoadUrlWithHeaders(url, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, browser->LoadHtml(url, url));
    EXPECT_EQ(E_NOTIMPL, browser->LoadRequest(url, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, browser->ExecuteScript(url));
    EXPECT_EQ(E_NOTIMPL, browser->Resize(10, 10));
    EXPECT_EQ(E_NOTIMPL, browser->Reserved12());
    EXPECT_EQ(E_NOTIMPL, browser->Reserved40());
}
