// Page subscriptions to the events of one object (a scene item, the view), and
// their delivery as script run in the subscribed pages.
#pragma once

#include <functional>
#include <list>
#include <map>

#include "interfaces/CefBrowser.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/ComUuid.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

// What a subscribing page host offers: its current page, read while the host's
// own lock is held, and whether the host has closed.
struct IEventSubscriber : public IUnknown {
    virtual void LockPage() = 0;
    virtual void UnlockPage() = 0;
    // The page now loaded, without a new reference; null while none is. Only
    // valid between LockPage and UnlockPage.
    virtual ICefBrowser* GetPage() = 0;
    virtual BOOL IsClosed() = 0;
    // The page's level on the control surface; a page without an identity of its
    // own has full access.
    virtual UINT GetAccessLevel() { return 255; }
};
CORVIX_DECLARE_UUID(IEventSubscriber, "6C1E8E4B-3B3C-4F0F-9D5A-2E8F0B7D51C4")

class CCorvixMavrenEventHandlers {
public:
    CCorvixMavrenEventHandlers() = default;
    CCorvixMavrenEventHandlers(const CCorvixMavrenEventHandlers&) = delete;
    CCorvixMavrenEventHandlers& operator=(const CCorvixMavrenEventHandlers&) = delete;

    // 'names' is split at every comma, empty pieces included ("" is one name).
    // A subscriber with an equal cookie (case-sensitive) moves to the end of a list.
    virtual HRESULT AddEventHandler(IEventSubscriber* subscriber, BSTR cookie, const wchar_t* names);
    virtual void RemoveAllEventHandlers(IEventSubscriber* subscriber);
    virtual HRESULT RemoveEventHandler(IEventSubscriber* subscriber, BSTR cookie, const wchar_t* names);
    // Drops the subscribers whose host has closed first.
    virtual bool HasEventHandlers(const wchar_t* name);
    // Runs 'script' in the frame named by each cookie of the name's subscribers
    // that have a page; the pages' results are not looked at. A subscriber below
    // full access hears only statements the page-event table lets it hear.
    virtual void FireEvent(const wchar_t* script, const wchar_t* name);
    // The same with a script made for each subscriber's access level.
    using ScriptForLevel = std::function<CString(UINT level)>;
    void FireEventForLevels(const ScriptForLevel& script, const wchar_t* name);

protected:
    ~CCorvixMavrenEventHandlers() = default;
    // Empties the map (the owner's destruction does it before its other members go).
    void ClearEventHandlers();
    // What is held while the subscribers are told (their pages may let go of it);
    // none for an owner that no page can end.
    virtual IUnknown* EventsOwner() { return nullptr; }

private:
    struct Entry {
        ComPtr<IEventSubscriber> subscriber;
        BStr cookie;
    };
    using EntryList = std::list<Entry>;

    static void RemoveMatching(EntryList& entries, IEventSubscriber* subscriber, BSTR cookie);
    // Every delivery: each subscriber hears what its level may (StatementForPage).
    void Deliver(const ScriptForLevel& script, const wchar_t* name, bool madeForLevel);

    CriticalSection m_handlersLock;
    std::map<CString, EntryList> m_handlers;
};
