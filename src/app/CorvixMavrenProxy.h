// The automation object of a client (CCorvixMavrenProxy) and the connection point
// of its event interface _ICorvixMavrenEvents (CProxy_ICorvixMavrenEvents), which
// fires one dispatch call per event on every connected sink.
#pragma once

#include <oleauto.h>

#include <cstdint>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/ComUuid.h"
#include "platform/CriticalSection.h"

// The event interface, a dispatch interface of the program's type library.
inline constexpr IID DIID__ICorvixMavrenEvents = corvix_uuid::Parse("67D92FAE-5394-4AE8-979E-E7A3CF62B3C9");

class CProxy_ICorvixMavrenEvents {
public:
    // The events' dispatch ids.
    enum : DISPID {
        kOnClose = 1,
        kOnShowSettings,
        kOnNewFile,
        kOnLiveStreamSelected,
        kOnBandwidthUsage,
        kOnRTMPCmdRecv,
        kOnFlashConfig,
        kOnShowSourceSettings,
        kOnSoundInputAbort,
        kOnItemAdded,
        kOnItemRemoved,
        kOnEvent,
    };

    CProxy_ICorvixMavrenEvents() = default;
    CProxy_ICorvixMavrenEvents(const CProxy_ICorvixMavrenEvents&) = delete;
    CProxy_ICorvixMavrenEvents& operator=(const CProxy_ICorvixMavrenEvents&) = delete;

    // Connects a sink (its IDispatch); the cookie names its slot.
    HRESULT Advise(IUnknown* sink, DWORD* cookie);
    // Leaves the sink's slot empty, so an event being fired skips no other sink.
    HRESULT Unadvise(DWORD cookie);

    // Each returns the last sink's Invoke result, S_OK without sinks. Texts may be null.
    HRESULT Fire_OnClose();
    HRESULT Fire_OnShowSettings(BSTR dialogId);
    HRESULT Fire_OnNewFile(BSTR fileInfo, int32_t flags, uint64_t duration, BSTR id);
    HRESULT Fire_OnLiveStreamSelected(BSTR id);
    HRESULT Fire_OnBandwidthUsage(BSTR id, BSTR channel, BSTR usage);
    HRESULT Fire_OnRTMPCmdRecv(BSTR id, BSTR channel, BSTR command);
    HRESULT Fire_OnFlashConfig(BSTR item, BSTR connection);
    HRESULT Fire_OnSoundInputAbort(uint32_t result, BSTR description);
    HRESULT Fire_OnItemAdded(BSTR eventType, BSTR id);
    HRESULT Fire_OnItemRemoved(BSTR id);
    HRESULT Fire_OnEvent(BSTR eventId, BSTR param1, BSTR param2);
    // Calls 'dispid' on every sink with the arguments, given in declaration order.
    HRESULT FireDispatch(DISPID dispid, const VARIANT* arguments, UINT count);

private:
    CriticalSection m_sinksLock;
    std::vector<ComPtr<IDispatch>> m_sinks;  // slot = cookie - 1; null once unadvised
};

class CCorvixMavrenProxy : public CProxy_ICorvixMavrenEvents {
public:
    // The item VideoItem answers; none clears it.
    void SetVideoItem(IUnknown* item);
    // The current item with a reference; E_UNEXPECTED while there is none.
    HRESULT GetVideoItem(IUnknown** item) const;

private:
    ComPtr<IUnknown> m_videoItem;
};
