// The filters an output's graphs bind besides the graph builder's own nodes: the
// frame-rate converter, the shared encoder context, the stream-delay and
// stream-schedule filters (both configured through IEffectConfiguration) and the
// track naming of the writer's inputs.
//
// Choices where the numbering leaves the form open:
// - IFrameRateConverter: the five set-up entries 7, 9, 11, 13 and 15 take, in
//   order, the enable flag, the frame time (100-ns units), the mode, the mode's
//   reset value and the flags; the even entries between them are reserved.
// - IEncoderContext: 3 takes the codec name, 5 the option text; entry 4 is
//   reserved and Reconfigure (a new option text while it runs) is entry 6.
// - IWriterTrackName: SetTrackName is entry 3.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_FrameRateConverter = corvix_uuid::Parse("B76BE7BC-939C-49BC-AC88-F8008C9536D3");
inline constexpr CLSID CLSID_EncoderContext = corvix_uuid::Parse("9076EA1C-18D7-4B57-8AD6-C99ADB8EE83D");
inline constexpr CLSID CLSID_StreamDelayFilter = corvix_uuid::Parse("A7FD77CB-45F2-4A25-83DA-F8A48A06BDA5");
inline constexpr CLSID CLSID_StreamScheduleFilter = corvix_uuid::Parse("CDA6068C-1E61-4991-9914-FC6C218CBAE4");

struct IFrameRateConverter : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    virtual HRESULT STDMETHODCALLTYPE SetEnable(LONG enable) = 0;                  // 7
    CORVIX_RESERVED_SLOT(8)
    virtual HRESULT STDMETHODCALLTYPE SetFrameTime(LONGLONG frameTime) = 0;        // 9
    CORVIX_RESERVED_SLOT(10)
    virtual HRESULT STDMETHODCALLTYPE SetMode(LONG mode) = 0;                      // 11
    CORVIX_RESERVED_SLOT(12)
    virtual HRESULT STDMETHODCALLTYPE SetModeReset(LONGLONG reset) = 0;            // 13
    CORVIX_RESERVED_SLOT(14)
    virtual HRESULT STDMETHODCALLTYPE SetFlags(LONG flags) = 0;                    // 15
};
CORVIX_DECLARE_UUID(IFrameRateConverter, "39182064-2418-436C-AB88-D4678EFC96A2")

struct IEncoderContext : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetCodec(BSTR codec) = 0;                    // 3
    CORVIX_RESERVED_SLOT(4)
    virtual HRESULT STDMETHODCALLTYPE SetOptions(BSTR options) = 0;                // 5
    virtual HRESULT STDMETHODCALLTYPE Reconfigure(BSTR options) = 0;               // 6
};
CORVIX_DECLARE_UUID(IEncoderContext, "60BA223B-8780-4011-93F5-7926D88CF0E1")

struct IWriterTrackName : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetTrackName(BSTR name) = 0;                 // 3
};
CORVIX_DECLARE_UUID(IWriterTrackName, "66164E9C-07BE-4354-8A78-9579365AA895")
