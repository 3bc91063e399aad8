#include "mainwindow/AppEventQueue.h"

#include "app/CorvixMavrenProxy.h"
#include "core/StringHelpers.h"
#include "platform/HResult.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "scenes/VideoItem.h"

namespace {

// The page statements made of texts only, filled with the three escaped texts in order.
struct TextStatement {
    int32_t kind;
    const wchar_t* format;
};
constexpr TextStatement kTextStatements[] = {
    {CAppEvent::kShowSettings, L"AppOnShowSettings('%s');"},
    {CAppEvent::kLiveStreamSelected, L"AppOnLiveStreamSelected('%s');"},
    {CAppEvent::kBandwidthUsage, L"AppOnBandwidthUsage('%s', '%s', '%s');"},
    {CAppEvent::kRTMPCmdRecv, L"AppOnRTMPCmdRecv('%s', '%s', '%s');"},
    {CAppEvent::kFlashConfig, L"AppOnFlashConfig('%s', '%s');"},
    {CAppEvent::kItemAdded, L"AppOnItemAdded('%s', '%s');"},
    {CAppEvent::kItemRemoved, L"AppOnItemRemoved('%s');"},
    {CAppEvent::kOnEvent, L"AppOnEvent('%s', '%s', '%s');"},
};

} // namespace

CString CAppEventQueue::PageStatement(const Args& args, const wchar_t* second, const wchar_t* third)
{
    const wchar_t* texts[3] = {args.texts[0], second, third};
    CString escaped[3];
    for (int index = 0; index < 3; ++index)
        if (FAILED(EscapeJsString(escaped[index], texts[index]))) return CString();
    CString statement;
    if (args.kind == CAppEvent::kNewFile)
        statement.Format(L"AppOnNewFile('%s', %d, %I64u, '%s');", escaped[0], args.number, args.wideNumber,
                         escaped[1]);
    else if (args.kind == CAppEvent::kSoundInputAbort)
        statement.Format(L"AppOnSoundInputAbort(%u, '%s');", uint32_t(args.number), escaped[0]);
    for (const TextStatement& text : kTextStatements)
        if (text.kind == args.kind) statement.Format(text.format, escaped[0], escaped[1], escaped[2]);
    return statement;
}

HRESULT CAppEventQueue::Produce(const Args& args)
{
    return ComBoundary([&] {
        if (IsUiReady()) {
            if (args.secondForLevel)
                m_pages->FireEventForLevels(
                    [&](UINT level) {
                        const CString first = args.firstForLevel ? (*args.firstForLevel)(level) : CString();
                        return PageStatement(args, args.firstForLevel ? first.GetString() : args.texts[1],
                                             (*args.secondForLevel)(level));
                    },
                    L"");
            else if (const CString statement = PageStatement(args, args.texts[1], args.texts[2]); !statement.IsEmpty())
                PostUiScript(statement);
        }

        ScopedLock lock(m_lock);
        if (!m_consumer) return S_OK;
        CAppEvent record;
        record.kind = args.kind;
        record.number = args.number;
        record.wideNumber = args.wideNumber;
        for (int index = 0; index < 3; ++index) record.texts[index] = BStr(args.texts[index]);
        record.object = args.object;
        m_pending.push_back(std::move(record));
        if (!m_posted && m_window && PostMessageW(m_window, kQueuedMessage, 0, 0)) m_posted = true;
        return S_OK;
    });
}

HRESULT CAppEventQueue::FireShowSettings(const wchar_t* dialogId)
{
    return Produce({CAppEvent::kShowSettings, {dialogId, nullptr, nullptr}});
}

HRESULT CAppEventQueue::FireFlashConfig(const wchar_t* item, const wchar_t* connection)
{
    return Produce({CAppEvent::kFlashConfig, {item, connection, nullptr}});
}

HRESULT CAppEventQueue::FireItemAdded(const wchar_t* eventType, const wchar_t* itemId)
{
    return Produce({CAppEvent::kItemAdded, {eventType, itemId, nullptr}});
}

HRESULT CAppEventQueue::FireItemRemoved(const wchar_t* itemId)
{
    return Produce({CAppEvent::kItemRemoved, {itemId, nullptr, nullptr}});
}

HRESULT CAppEventQueue::FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second)
{
    return Produce({CAppEvent::kOnEvent, {name, first, second}});
}

HRESULT CAppEventQueue::FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second,
                                       const TextForLevel& secondForLevel, const TextForLevel* firstForLevel)
{
    Args args{CAppEvent::kOnEvent, {name, first, second}};
    args.secondForLevel = &secondForLevel;
    args.firstForLevel = firstForLevel;
    return Produce(args);
}

HRESULT CAppEventQueue::QueueVideoItem(IUnknown* item)
{
    return Produce({CAppEvent::kVideoItem, {nullptr, nullptr, nullptr}, 0, 0, item});
}

bool CAppEventQueue::IsUiReady()
{
    return m_pages && m_pages->HasEventHandlers(L"");
}

void CAppEventQueue::PostUiScript(const wchar_t* script)
{
    if (m_pages) m_pages->FireEvent(script, L"");
}

void CAppEventQueue::SetConsumer(CCorvixMavrenProxy* consumer)
{
    ScopedLock lock(m_lock);
    m_consumer = consumer;
}

CCorvixMavrenProxy* CAppEventQueue::GetConsumer()
{
    ScopedLock lock(m_lock);
    return m_consumer;
}

void CAppEventQueue::SetWindow(HWND window)
{
    ScopedLock lock(m_lock);
    m_window = window;
}

void CAppEventQueue::Drain()
{
    std::list<CAppEvent> dropped;  // released outside the lock
    {
        ScopedLock lock(m_lock);
        if (!m_consumer) {
            dropped.swap(m_pending);
            return;
        }
        m_posted = false;
    }
    for (;;) {
        std::list<CAppEvent> oldest;
        {
            ScopedLock lock(m_lock);
            if (m_pending.empty()) return;
            oldest.splice(oldest.end(), m_pending, m_pending.begin());
        }
        DispatchEvent(oldest.front());
    }
}

HRESULT CAppEventQueue::DispatchEvent(const CAppEvent& record)
{
    return FireEvent(record);
}

HRESULT CAppEventQueue::FireEvent(const CAppEvent& record)
{
    // A sink may let go of the object in the event: it ends after the firing.
    const CAutomationHold consumer(GetConsumer());
    if (!consumer) return S_OK;
    const BSTR text1 = record.texts[0], text2 = record.texts[1], text3 = record.texts[2];
    switch (record.kind) {
    case CAppEvent::kClose: return consumer->Fire_OnClose();
    case CAppEvent::kShowSettings: return consumer->Fire_OnShowSettings(text1);
    case CAppEvent::kNewFile: return consumer->Fire_OnNewFile(text1, record.number, record.wideNumber, text2);
    case CAppEvent::kLiveStreamSelected: return consumer->Fire_OnLiveStreamSelected(text1);
    case CAppEvent::kBandwidthUsage: return consumer->Fire_OnBandwidthUsage(text1, text2, text3);
    case CAppEvent::kRTMPCmdRecv: return consumer->Fire_OnRTMPCmdRecv(text1, text2, text3);
    case CAppEvent::kFlashConfig: return consumer->Fire_OnFlashConfig(text1, text2);
    case CAppEvent::kShowSourceSettings:
        return consumer->FireDispatch(CProxy_ICorvixMavrenEvents::kOnShowSourceSettings, nullptr, 0);
    case CAppEvent::kSoundInputAbort: return consumer->Fire_OnSoundInputAbort(uint32_t(record.number), text1);
    case CAppEvent::kItemAdded: return consumer->Fire_OnItemAdded(text1, text2);
    case CAppEvent::kItemRemoved: return consumer->Fire_OnItemRemoved(text1);
    case CAppEvent::kOnEvent: return consumer->Fire_OnEvent(text1, text2, text3);
    case CAppEvent::kVideoItem:  // the main window queues its scene items
        consumer->SetEventVideoItem(static_cast<CVideoItem*>(record.object.Get()));
        return S_OK;
    default: return E_INVALIDARG;
    }
}
