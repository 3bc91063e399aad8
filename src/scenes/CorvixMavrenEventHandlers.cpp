#include "scenes/CorvixMavrenEventHandlers.h"

#include <vector>

#include "core/StringHelpers.h"
#include "core/SubscriberWalk.h"
#include "scenes/PageEvents.h"

namespace {

std::vector<CString> SplitNames(const wchar_t* names)
{
    std::vector<CString> pieces;
    SplitToVector(pieces, names ? names : L"", L',');
    if (pieces.empty()) pieces.emplace_back();  // an empty text is the empty name
    return pieces;
}

bool SameCookie(BSTR a, BSTR b) { return VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == static_cast<HRESULT>(VARCMP_EQ); }

} // namespace

void CCorvixMavrenEventHandlers::RemoveMatching(EntryList& entries, IEventSubscriber* subscriber, BSTR cookie)
{
    entries.remove_if([&](const Entry& entry) { return entry.subscriber.Get() == subscriber && SameCookie(entry.cookie, cookie); });
}

HRESULT CCorvixMavrenEventHandlers::AddEventHandler(IEventSubscriber* subscriber, BSTR cookie, const wchar_t* names)
{
    if (!subscriber) return E_POINTER;
    ScopedLock lock(m_handlersLock);
    for (const CString& name : SplitNames(names)) {
        Entry entry{subscriber, cookie ? BStr(cookie, SysStringLen(cookie)) : BStr()};
        EntryList& entries = m_handlers[name];
        RemoveMatching(entries, subscriber, cookie);
        entries.push_back(std::move(entry));
    }
    return S_OK;
}

HRESULT CCorvixMavrenEventHandlers::RemoveEventHandler(IEventSubscriber* subscriber, BSTR cookie, const wchar_t* names)
{
    ScopedLock lock(m_handlersLock);
    for (const CString& name : SplitNames(names)) {
        auto found = m_handlers.find(name);
        if (found == m_handlers.end()) continue;
        RemoveMatching(found->second, subscriber, cookie);
        if (found->second.empty()) m_handlers.erase(found);
    }
    return S_OK;
}

void CCorvixMavrenEventHandlers::RemoveAllEventHandlers(IEventSubscriber* subscriber)
{
    ScopedLock lock(m_handlersLock);
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        it->second.remove_if([&](const Entry& entry) { return entry.subscriber.Get() == subscriber; });
        it = it->second.empty() ? m_handlers.erase(it) : std::next(it);
    }
}

bool CCorvixMavrenEventHandlers::HasEventHandlers(const wchar_t* name)
{
    ScopedLock lock(m_handlersLock);
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        it->second.remove_if([](const Entry& entry) { return entry.subscriber->IsClosed() != FALSE; });
        it = it->second.empty() ? m_handlers.erase(it) : std::next(it);
    }
    return m_handlers.count(CString(name ? name : L"")) != 0;
}

void CCorvixMavrenEventHandlers::FireEvent(const wchar_t* script, const wchar_t* name)
{
    const CString text(script);
    Deliver([&text](UINT) { return text; }, name, false);
}

void CCorvixMavrenEventHandlers::FireEventForLevels(const ScriptForLevel& script, const wchar_t* name)
{
    Deliver(script, name, true);
}

void CCorvixMavrenEventHandlers::Deliver(const ScriptForLevel& script, const wchar_t* name, bool madeForLevel)
{
    // A page's script may unsubscribe, subscribe or remove what the list belongs to.
    const CString key(name ? name : L"");
    SubscriberWalk<Entry> walk(m_handlersLock, EventsOwner(), [&] {
        const auto found = m_handlers.find(key);
        return found == m_handlers.end() ? std::vector<Entry>() : std::vector<Entry>(found->second.begin(), found->second.end());
    });
    const auto stillListed = [&](const Entry& entry) {
        const auto found = m_handlers.find(key);
        if (found == m_handlers.end()) return false;
        for (const Entry& listed : found->second)
            if (listed.subscriber == entry.subscriber && SameCookie(listed.cookie, entry.cookie)) return true;
        return false;
    };
    walk.ForEach(stillListed, [&](const Entry& entry) {
        ComPtr<ICefBrowser> page;
        entry.subscriber->LockPage();
        page = entry.subscriber->GetPage();
        entry.subscriber->UnlockPage();
        if (!page) return;
        // What a page below full access may hear is the page-event table's to say.
        const UINT level = entry.subscriber->GetAccessLevel();
        const CString told = StatementForPage(script(level), level, madeForLevel);
        if (!told.IsEmpty()) page->ExecuteScriptInFrame(BStr(told), entry.cookie);
    });
}

void CCorvixMavrenEventHandlers::ClearEventHandlers()
{
    ScopedLock lock(m_handlersLock);
    m_handlers.clear();
}
