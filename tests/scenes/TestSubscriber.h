// A page host for event tests: it offers a stand-in browser as its page (or none)
// and can be marked closed.
#pragma once

#include <vector>

#include "common/StandinAccess.h"
#include "interfaces/BrowserHost.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"
#include "scenes/CorvixMavrenEventHandlers.h"

class CTestSubscriber final : public CUnknown, public IEventSubscriber {
public:
    // With 'withPage' the host has a stand-in browser loaded.
    explicit CTestSubscriber(bool withPage) : CUnknown(L"test subscriber", nullptr)
    {
        if (!withPage) return;
        ComPtr<IBrowserHost> host;
        if (SUCCEEDED(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER)))
            host->CreateBrowser(m_page.Put());
    }
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IEventSubscriber)) return GetInterface(static_cast<IEventSubscriber*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    void LockPage() override { m_lock.Lock(); }
    void UnlockPage() override { m_lock.Unlock(); }
    ICefBrowser* GetPage() override { return m_page.Get(); }
    BOOL IsClosed() override { return m_closed; }
    UINT GetAccessLevel() override { return m_level; }

    ComPtr<ICefBrowser> m_page;
    BOOL m_closed = FALSE;
    UINT m_level = 255;

private:
    CriticalSection m_lock;
};

// The scripts a subscriber's page ran, as the stand-in browser journalled them.
inline std::vector<CString> Deliveries(CTestSubscriber* subscriber)
{
    std::vector<CString> runs;
    for (const CString& line : JournalOf(ControlOf(subscriber->m_page)))
        if (line.Find(L"ExecuteScriptInFrame(") == 0) runs.push_back(line);
    return runs;
}
