// A page host for event tests: it offers a stand-in browser as its page (or none)
// and can be marked closed. Tests that use it derive from StandinTest.
#pragma once

#include <cwchar>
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
// A page subscribed, in its top frame, to a window's application events (the
// empty event name): the statements it ran, in order, as its stand-in browser
// journalled them.
class CPageListener {
public:
    explicit CPageListener(CCorvixMavrenEventHandlers& events) : m_page(new CTestSubscriber(true))
    {
        events.AddEventHandler(m_page, BStr(L"top"), L"");
    }

    std::vector<CString> Scripts() const
    {
        const int prefix = int(wcslen(L"ExecuteScriptInFrame(")), suffix = int(wcslen(L", top)"));
        std::vector<CString> scripts;
        for (const CString& line : Deliveries(m_page))
            scripts.push_back(line.Mid(prefix, line.GetLength() - prefix - suffix));
        return scripts;
    }
    // Scripts that contain 'part'.
    std::vector<CString> Scripts(const wchar_t* part) const
    {
        std::vector<CString> matching;
        for (const CString& script : Scripts())
            if (script.Find(part) >= 0) matching.push_back(script);
        return matching;
    }
    void Clear()
    {
        if (auto control = ControlOf(m_page->m_page)) control->ClearJournal();
    }

private:
    ComPtr<CTestSubscriber> m_page;
};
