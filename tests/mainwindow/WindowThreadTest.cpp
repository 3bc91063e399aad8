// The window's state is its thread's: a call of another thread fails the test
// that makes it and never runs; the roads of other parties' threads (a page's
// browser loading "html:" pages, a page sizing itself) reach it only on the
// window's thread.
#include <gtest/gtest-spi.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/WaitUntil.h"
#include "mainwindow/CreatedMainDlg.h"
#include "platform/Variant.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

constexpr UINT kAllAccess = CCorvixMavrenDlg::kFullAccess;

class WindowThread : public CreatedMainDlg {
protected:
    // A page item in the first scene, whose source answers its browser's callbacks.
    ComPtr<CVideoItem> AddPage()
    {
        EXPECT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/own.html", kAllAccess), S_OK);
        const ComPtr<CVideoItem> item = dlg->m_scenes.m_scenes.front()->m_items.front();
        EXPECT_TRUE(item->GetSource() && item->GetSource()->m_pageCallback);
        return item;
    }
    // Runs the thread's messages until the condition holds.
    template <class Condition> bool RunUntil(Condition condition)
    {
        return WaitUntil([&] {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
            return condition();
        });
    }
};

// A call planted on another thread: each entry of the control surface refuses
// it, the test that made it fails with the function's name and both threads,
// and the window's refusal words stay those of its own last read.
TEST_F(WindowThread, ACallOfAnotherThreadFailsTheTestAndDoesNotRun)
{
    ASSERT_EQ(dlg->SetProperty(L"transitiontime", L"250", kAllAccess), S_OK);
    BStr read;
    ASSERT_EQ(dlg->GetProperty(L"scenename:abc", read.Put(), kAllAccess), E_INVALIDARG);
    const CString words = dlg->m_readRefusal;
    ASSERT_FALSE(words.IsEmpty());
    struct Planted {
        const char* function;
        std::function<HRESULT()> call;
    };
    const Planted planted[] = {
        {"CCorvixMavrenDlg::GetProperty", [&] { return dlg->GetProperty(L"scenename:xyz", read.Put(), kAllAccess); }},
        {"CCorvixMavrenDlg::SetProperty", [&] { return dlg->SetProperty(L"transitiontime", L"900", kAllAccess); }},
        {"CCorvixMavrenDlg::Call", [&] { return dlg->Call(L"addurl", L"http://127.0.0.1/other.html", kAllAccess); }},
    };
    const DWORD owner = ::GetCurrentThreadId();
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.function);
        testing::TestPartResultArray failures;
        HRESULT result = S_OK;
        DWORD caller = 0;
        {
            const testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            std::thread([&] {
                caller = ::GetCurrentThreadId();
                result = p.call();
            }).join();
        }
        EXPECT_EQ(result, RPC_E_WRONG_THREAD);
        ASSERT_EQ(failures.size(), 1);
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_NE(message.find(std::string(p.function) + " called on thread " + std::to_string(caller) +
                               ", its records belong to thread " + std::to_string(owner)),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(dlg->m_readRefusal, words);
    EXPECT_EQ(dlg->m_scenes.m_scenes.front()->m_items.size(), 0u);
    ASSERT_EQ(dlg->GetProperty(L"transitiontime", read.Put(), kAllAccess), S_OK);
    EXPECT_EQ(read.ToString(), CString(L"250"));
}

// A browser loading "html:" pages without pause beside a client's refused
// reads: every refusal keeps its words whole, and every page comes back.
TEST_F(WindowThread, ABrowsersHtmlPagesLeaveAClientsRefusalWordsWhole)
{
    ASSERT_EQ(dlg->SetProperty(L"html:Panel", L"<p>panel</p>", kAllAccess), S_OK);
    const ComPtr<CVideoItem> page = AddPage();
    ICefBrowserCB* const browser = page->GetSource()->m_pageCallback.Get();
    std::atomic<bool> stop{false};
    std::atomic<int> loads{0}, wrong{0};
    std::thread loading([&] {
        while (!stop) {
            BStr mime, content;
            const HRESULT hr = browser->GetResource(BStr(L"html:panel"), mime.Put(), content.Put());
            if (FAILED(hr) || content.ToString() != L"<p>panel</p>") ++wrong;
            ++loads;
        }
    });
    const CString words = L"\"abc\" names no scene: a scene is named by its number";
    int lost = 0;
    for (int round = 0; round < 2000 || loads < 200; ++round) {
        BStr read;
        EXPECT_EQ(dlg->GetProperty(L"scenename:abc", read.Put(), kAllAccess), E_INVALIDARG);
        if (dlg->m_readRefusal.Find(words) != 0) ++lost;
    }
    stop = true;
    loading.join();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(wrong, 0);
}

// A page sizing itself on its browser's thread: the scenes that show it are
// redrawn on the window's thread, never on the browser's.
TEST_F(WindowThread, APageSizingItselfRedrawsItsScenesOnTheWindowsThread)
{
    const ComPtr<CVideoItem> page = AddPage();
    struct ThreadsOfChanges : ISceneEvents {
        HRESULT OnSceneChanged(CVideoPlaceConfig*) override
        {
            threads.push_back(::GetCurrentThreadId());
            return S_OK;
        }
        std::vector<DWORD> threads;
    } listener;
    const ComPtr<CVideoPlaceConfig> scene(page->m_scene);
    ASSERT_EQ(scene->AddListener(&listener), S_OK);
    DWORD browserThread = 0;
    std::thread([&] {
        browserThread = ::GetCurrentThreadId();
        Variant size(L"<r><params width=\"200\" height=\"100\"/></r>");
        Variant result;
        EXPECT_EQ(page->GetSource()->m_pageCallback->OnExternalCall(BStr(L"SetRenderParams"), &size, 1, BStr(L"f1"), 0,
                                                                    &result),
                  S_OK);
    }).join();
    EXPECT_TRUE(RunUntil([&] { return !listener.threads.empty(); }));
    scene->RemoveListener(&listener);
    for (DWORD thread : listener.threads) EXPECT_EQ(thread, ::GetCurrentThreadId()) << "browser's: " << browserThread;
}

} // namespace
