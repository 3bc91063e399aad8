// CAppEventQueue: how the studio's events reach the HTML user interface and
// automation clients. A producer, on any thread, runs the event's statement at
// once in every page subscribed under the empty event name, then, while an
// automation object is attached, queues a record and wakes the main window with
// one posted message until the UI thread drains the queue and fires each record
// as a COM event. The lock is never held while a page call is made or an event
// is fired, so a sink that calls back into the studio cannot dead-lock on it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <list>

#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

class CCorvixMavrenEventHandlers;
class CCorvixMavrenProxy;

// One pending automation event. Texts given as null stay null; the record holds
// a reference on its object.
struct CAppEvent {
    enum Kind : int32_t {
        kClose = 0,              // OnClose
        kShowSettings = 1,       // OnShowSettings(text 1)
        kNewFile = 2,            // OnNewFile(text 1, number, wide number, text 2)
        kLiveStreamSelected = 3, // OnLiveStreamSelected(text 1)
        kBandwidthUsage = 4,     // OnBandwidthUsage(texts 1-3)
        kRTMPCmdRecv = 5,        // OnRTMPCmdRecv(texts 1-3)
        kFlashConfig = 6,        // OnFlashConfig(texts 1-2)
        kShowSourceSettings = 7, // OnShowSourceSettings
        kSoundInputAbort = 8,    // OnSoundInputAbort(number, text 1)
        kItemAdded = 9,          // OnItemAdded(texts 1-2)
        kItemRemoved = 10,       // OnItemRemoved(text 1)
        kOnEvent = 11,           // OnEvent(texts 1-3)
        kVideoItem = 12,         // no event: the automation object's current item becomes 'object'
    };

    int32_t kind = kClose;
    int32_t number = 0;       // kind 2: flags; kind 8: result
    uint64_t wideNumber = 0;  // kind 2: duration
    BStr texts[3];
    ComPtr<IUnknown> object;  // kind 12: the item, or none
};

class CAppEventQueue {
public:
    static constexpr UINT kQueuedMessage = WM_USER + 18;  // 0x412

    // 'pages' is the owner's page-subscription set.
    explicit CAppEventQueue(CCorvixMavrenEventHandlers* pages) : m_pages(pages) {}
    CAppEventQueue(const CAppEventQueue&) = delete;
    CAppEventQueue& operator=(const CAppEventQueue&) = delete;

    // ---- Producers: any thread; S_OK, or E_OUTOFMEMORY when a record cannot be
    // built (the page call has been made by then). Texts may be null: '' in the
    // statement, null in the record. ----
    // "AppOnShowSettings('%s');", OnShowSettings.
    HRESULT FireShowSettings(const wchar_t* dialogId);
    // "AppOnFlashConfig('%s', '%s');", OnFlashConfig.
    HRESULT FireFlashConfig(const wchar_t* item, const wchar_t* connection);
    // "AppOnItemAdded('%s', '%s');", OnItemAdded.
    HRESULT FireItemAdded(const wchar_t* eventType, const wchar_t* itemId);
    // "AppOnItemRemoved('%s');", OnItemRemoved.
    HRESULT FireItemRemoved(const wchar_t* itemId);
    // "AppOnEvent('%s', '%s', '%s');", OnEvent.
    HRESULT FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second);
    // The same with the second text, and the first when given, made for each
    // page's access level; automation clients, which have full access, get
    // 'first' and 'second'.
    using TextForLevel = std::function<CString(UINT level)>;
    HRESULT FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second,
                           const TextForLevel& secondForLevel, const TextForLevel* firstForLevel = nullptr);
    // No page call: the automation object's current item becomes 'item' (none clears it).
    HRESULT QueueVideoItem(IUnknown* item);

    // ---- The main window's notifications (MainDlgNotifications.cpp) ----
    // "AppOnBandwidthUsage('%s', '%s', '%s');", OnBandwidthUsage.
    HRESULT NotifyBandwidthUsage(const wchar_t* id, const wchar_t* channel, const wchar_t* usage);
    // "AppOnLiveStreamSelected('%s');", OnLiveStreamSelected.
    HRESULT NotifyLiveStreamSelected(const wchar_t* id);
    // "AppOnNewFile('%s', %d, %I64u, '%s');", OnNewFile.
    HRESULT NotifyNewFile(const wchar_t* fileInfo, int32_t flags, uint64_t duration, const wchar_t* id);
    // "AppOnRTMPCmdRecv('%s', '%s', '%s');", OnRTMPCmdRecv.
    HRESULT NotifyRTMPCmdRecv(const wchar_t* id, const wchar_t* channel, const wchar_t* command);
    // "AppOnSoundInputAbort(%u, '%s');", OnSoundInputAbort.
    HRESULT NotifySoundInputAbort(uint32_t result, const wchar_t* description);

    // A page is subscribed under the empty event name.
    bool IsUiReady();
    // Runs the statement in every page subscribed under the empty event name.
    void PostUiScript(const wchar_t* script);

    // ---- Consumer side ----
    // The automation object that receives the events (set once, when it creates
    // the main window); without one nothing is queued.
    void SetConsumer(CCorvixMavrenProxy* consumer);
    CCorvixMavrenProxy* GetConsumer();
    // The window the wake-up message goes to, known once the main window exists.
    void SetWindow(HWND window);
    // UI thread, on the wake-up message: fires every queued record in order, one
    // at a time, outside the lock; records queued meanwhile are fired too.
    // Without a consumer the records are dropped.
    void Drain();
    // Fires one record on the consumer (kinds 0-12); the result of that.
    HRESULT DispatchEvent(const CAppEvent& record);
    HRESULT FireEvent(const CAppEvent& record);

private:
    // An event as its producer gives it.
    struct Args {
        int32_t kind;
        const wchar_t* texts[3];
        int32_t number = 0;
        uint64_t wideNumber = 0;
        IUnknown* object = nullptr;
        const TextForLevel* secondForLevel = nullptr;  // pages get text 3 by their level
        const TextForLevel* firstForLevel = nullptr;   // and text 2, when set
    };
    // The one path of every producer: the page call, then the record and at
    // most one wake-up message.
    HRESULT Produce(const Args& args);
    // The statement of the event's kind with its texts escaped, 'second' and
    // 'third' in place of texts 2 and 3; empty for kinds without one, or when a
    // text is too long to escape.
    static CString PageStatement(const Args& args, const wchar_t* second, const wchar_t* third);

    CriticalSection m_lock;  // guards what follows
    std::list<CAppEvent> m_pending;
    CCorvixMavrenProxy* m_consumer = nullptr;  // not reference counted: it outlives the main window
    CCorvixMavrenEventHandlers* m_pages;
    bool m_posted = false;  // a wake-up message is on its way
    HWND m_window = nullptr;
};
