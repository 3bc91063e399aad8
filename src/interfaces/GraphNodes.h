// Interfaces of the nodes that IGraphBuilderEngine::GetNode hands out (effects,
// renderers, sources). A node offers only those it supports.
//
// Choices where the numbering leaves the form open:
// - IGraphNodeParameters: SetConfiguration is entry 25 (callers elsewhere know the
//   same interface as IEffectConfiguration with "Configure" at 25). The integer
//   setters that effect set-up uses follow the graph builder's own parameter
//   entries: SetIntParameter at 8 and SetInt64Parameter at 10.
// - INoiseSuppressionSettings::SetSettings is the first entry (3) of its interface.
// - ILoopbackMixFilter (the loopback-mix effect's own interface): the custom
//   capture object at 3 (null: none), the delay value at 4, the mix value at 5.
#pragma once

#include <objbase.h>
#include <strmif.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

struct IGraphNodeParameters : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    CORVIX_RESERVED_SLOT(7)
    virtual HRESULT STDMETHODCALLTYPE SetIntParameter(BSTR path, LONG value) = 0;        // 8
    CORVIX_RESERVED_SLOT(9)
    virtual HRESULT STDMETHODCALLTYPE SetInt64Parameter(BSTR path, LONGLONG value) = 0;  // 10
    CORVIX_RESERVED_SLOT(11)
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    CORVIX_RESERVED_SLOT(15)
    CORVIX_RESERVED_SLOT(16)
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    CORVIX_RESERVED_SLOT(19)
    CORVIX_RESERVED_SLOT(20)
    CORVIX_RESERVED_SLOT(21)
    CORVIX_RESERVED_SLOT(22)
    CORVIX_RESERVED_SLOT(23)
    CORVIX_RESERVED_SLOT(24)
    // A "configuration" XML text.
    virtual HRESULT STDMETHODCALLTYPE SetConfiguration(BSTR configuration) = 0;          // 25
};
CORVIX_DECLARE_UUID(IGraphNodeParameters, "1772CE4B-3075-42E3-9582-B5CA4339B127")

// The same interface under the name the output code uses.
using IEffectConfiguration = IGraphNodeParameters;

struct INoiseSuppressionSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSettings(BSTR settings) = 0;                    // 3
};
CORVIX_DECLARE_UUID(INoiseSuppressionSettings, "28E678B3-FBDC-472D-A77D-6828EAAB56F0")

// The 64-bit flag word of a media filter or pin: effects of the graph builder,
// the stream-correction node, a live source's output pin and the watermark filter.
struct IKRFilterProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFlags(ULONGLONG* flags) = 0;                    // 3
    virtual HRESULT STDMETHODCALLTYPE SetFlags(ULONGLONG flags) = 0;                     // 4
    virtual HRESULT STDMETHODCALLTYPE SetFlagBits(ULONGLONG bits) = 0;                   // 5
    virtual HRESULT STDMETHODCALLTYPE ClearFlagBits(ULONGLONG bits) = 0;                 // 6
    // S_OK when every bit given is set, else S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE TestFlagBits(ULONGLONG bits) = 0;                  // 7
};
CORVIX_DECLARE_UUID(IKRFilterProp, "E58ECEEE-8A8C-4547-9424-E4F7AC70B4AC")

// The stream-correction effect ("Effect:KRStreamCorr") answers the same id with
// the flag operations followed by three of its own, whose order is our choice:
// the paused query, pause and resume of one of its streams (numbered from 1).
struct IKRStreamCorrection : public IKRFilterProp {
    // S_OK when the stream is paused, else S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE IsStreamPaused(LONG stream) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE PauseStream(LONG stream) = 0;     // 9
    virtual HRESULT STDMETHODCALLTYPE ResumeStream(LONG stream) = 0;    // 10
};
CORVIX_DECLARE_UUID(IKRStreamCorrection, "E58ECEEE-8A8C-4547-9424-E4F7AC70B4AC")

// Device controls of capture nodes ("Live:VideoSource", "Live:VideoCapturePin",
// the crossbars). The system's own control interfaces (IAMCameraControl,
// IAMVideoProcAmp, IAMCrossbar, IAMStreamConfig, IKsControl) come from the
// platform headers; what they leave out is declared here.
//
// Choices where the numbering leaves the form open:
// - IKsTopologyInfo keeps the system's entry order; only get_NumNodes (8) and
//   get_NodeType (9) are named, the entries before them are reserved.
// - The capture-card vendor interfaces have one operation each, entry 3:
//   ICaptureCardDelay::GetActualDelay(compressed, out delay),
//   ICaptureCardHandle::GetDeviceBlock(block, size) fills a block of
//   kCaptureCardBlockSize bytes, ICaptureCardInfo::GetDeviceInfo(device, info,
//   size) fills an information block of kCaptureCardInfoSize bytes.

struct IKsTopologyInfo : public IUnknown {
    CORVIX_RESERVED_SLOT(3)  // get_NumCategories
    CORVIX_RESERVED_SLOT(4)  // get_Category
    CORVIX_RESERVED_SLOT(5)  // get_NumConnections
    CORVIX_RESERVED_SLOT(6)  // get_ConnectionInfo
    CORVIX_RESERVED_SLOT(7)  // get_NodeName
    virtual HRESULT STDMETHODCALLTYPE get_NumNodes(DWORD* count) = 0;                    // 8
    virtual HRESULT STDMETHODCALLTYPE get_NodeType(DWORD index, GUID* type) = 0;         // 9
};
CORVIX_DECLARE_UUID(IKsTopologyInfo, "720D4AC0-7533-11D0-A5D6-28DB04C10000")

// The topology node type of a vendor's extension unit.
inline constexpr GUID kKsNodeTypeDevSpecific = corvix_uuid::Parse("941C7AC0-C559-11D0-8A2B-00A0C9255AC1");

inline constexpr unsigned kCaptureCardBlockSize = 1024;
inline constexpr unsigned kCaptureCardDeviceOffset = 568;  // uint32 handed to GetDeviceInfo
inline constexpr unsigned kCaptureCardInfoSize = 1104;

struct ICaptureCardDelay : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetActualDelay(BOOL compressed, LONG* delay) = 0;               // 3
};
CORVIX_DECLARE_UUID(ICaptureCardDelay, "39F50F4C-99E1-464A-B6F9-D605B4FB5925")

struct ICaptureCardHandle : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDeviceBlock(BYTE* block, ULONG size) = 0;                    // 3
};
CORVIX_DECLARE_UUID(ICaptureCardHandle, "7E6E9E9E-4062-4364-99B1-15C2F662B502")

struct ICaptureCardInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDeviceInfo(ULONG device, BYTE* info, ULONG size) = 0;        // 3
};
CORVIX_DECLARE_UUID(ICaptureCardInfo, "13DD0CCF-A773-4CB7-8C98-8E31E69F0252")

// The extension of a live source filter (the depth camera's green-screen source):
// one operation, entry 3, taking the integer the source's settings give.
struct ILiveSourceExtension : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LONG value) = 0;                                       // 3
};
CORVIX_DECLARE_UUID(ILiveSourceExtension, "8EE2A9DE-218E-43EC-AB94-FC1F48E3A6FE")

// Answered by the engine's video renderer when it delivers studio-range video;
// only its presence matters.
struct IStudioRangeRenderer : public IUnknown {
};
CORVIX_DECLARE_UUID(IStudioRangeRenderer, "83E91E85-82C1-4EA7-801D-85DC50B75086")

// The platform headers leave out the identifier of the analogue video decoder's
// interface (signal lock of capture sources).
CORVIX_DECLARE_UUID(IAMAnalogVideoDecoder, "C6E13350-30AC-11D0-A18C-00A0C9118956")
// Nor that of the input mixer of audio capture filters and their pins.
CORVIX_DECLARE_UUID(IAMAudioInputMixer, "54C39221-8380-11D0-B3F0-00AA003761C5")
// Nor that of the audio renderer's statistics (the device watchdog reads them).
CORVIX_DECLARE_UUID(IAMAudioRendererStats, "22320CB2-D41A-11D2-BF7C-D7CB9DF0BF93")

// The writer of an output graph that has no stream-correction effect: its one
// operation used, entry 5, gives a 64-bit count (the frames it wrote). Entries 3
// and 4 are reserved.
struct IFileWriterInfo : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    virtual HRESULT STDMETHODCALLTYPE GetInt64Value(LONGLONG* value) = 0;                             // 5
};
CORVIX_DECLARE_UUID(IFileWriterInfo, "FBD59CA0-1C85-410F-B38D-3F9AE7303B92")

// The control of an output graph's "FileWriter" node. Entries 13 (the writer
// callback), 16 (SendCmd) and 18 (ExtraMeta) are fixed; the others the channel
// commands use are our choice: ReserveAsync 3, PublishStream 4, SetStream 5,
// EncodeRecoveryFrame 6, EncodeReconfigure 7, TestBandwidth 8, CancelRecording 9,
// and after ExtraMeta the recording statistics, GetRecordingStat 19 (video, audio
// and output bytes) and GetStreamStat 20 (a text the caller frees). Entries 10 to
// 12, 14, 15 and 17 are reserved.
struct IFileWriterControl : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ReserveAsync(BSTR channel, LONG* result) = 0;                   // 3
    virtual HRESULT STDMETHODCALLTYPE PublishStream(BSTR channel) = 0;                                // 4
    virtual HRESULT STDMETHODCALLTYPE SetStream(BSTR channel, BSTR configuration) = 0;                // 5
    virtual HRESULT STDMETHODCALLTYPE EncodeRecoveryFrame() = 0;                                      // 6
    virtual HRESULT STDMETHODCALLTYPE EncodeReconfigure(BSTR configuration) = 0;                      // 7
    virtual HRESULT STDMETHODCALLTYPE TestBandwidth(BSTR channel, LONG configuration) = 0;            // 8
    virtual HRESULT STDMETHODCALLTYPE CancelRecording() = 0;                                          // 9
    CORVIX_RESERVED_SLOT(10)
    CORVIX_RESERVED_SLOT(11)
    CORVIX_RESERVED_SLOT(12)
    virtual HRESULT STDMETHODCALLTYPE SetCallback(IUnknown* callback) = 0;                            // 13
    CORVIX_RESERVED_SLOT(14)
    CORVIX_RESERVED_SLOT(15)
    virtual HRESULT STDMETHODCALLTYPE SendCmd(BSTR channel, BSTR command) = 0;                        // 16
    CORVIX_RESERVED_SLOT(17)
    virtual HRESULT STDMETHODCALLTYPE ExtraMeta(BSTR metadata) = 0;                                   // 18
    virtual HRESULT STDMETHODCALLTYPE GetRecordingStat(LONGLONG* video, LONGLONG* audio, LONGLONG* output) = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE GetStreamStat(BSTR* text) = 0;                                 // 20
};
CORVIX_DECLARE_UUID(IFileWriterControl, "4DA59341-3121-4098-A563-221072F8EFEA")

// The writer's callback, on the writer's own threads. Entries 3 to 7 are not used
// by the studio: 3, 6 and 7 answer 0, 4 and 5 give their second argument back
// (both taken as 32-bit values). Texts are plain wide strings the writer keeps;
// a missing detail of OnStatus is null.
struct IKRMultiWriterCB : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;                                                    // 3
    virtual HRESULT STDMETHODCALLTYPE Unused4(DWORD first, HRESULT second) = 0;                         // 4
    virtual HRESULT STDMETHODCALLTYPE Unused5(DWORD first, HRESULT second) = 0;                         // 5
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;                                                    // 6
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;                                                    // 7
    virtual HRESULT STDMETHODCALLTYPE OnCommandReceived(const wchar_t* connection, const wchar_t* command) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE OnStatus(const wchar_t* detail, const wchar_t* category, const wchar_t* event,
                                               const wchar_t* value) = 0;                               // 9
    virtual HRESULT STDMETHODCALLTYPE OnNewFile(const wchar_t* fileInfo, DWORD flags, ULONGLONG duration) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE OnDiskWriteFailure(DWORD code) = 0;                               // 11
};
CORVIX_DECLARE_UUID(IKRMultiWriterCB, "88901150-15F7-4647-83C6-C93CF7E85AA5")

struct ILoopbackMixFilter : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetCaptureObject(IUnknown* object) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE SetDelay(LONGLONG delay) = 0;            // 4
    virtual HRESULT STDMETHODCALLTYPE SetMixMode(LONG mix) = 0;                // 5
};
CORVIX_DECLARE_UUID(ILoopbackMixFilter, "2AA0EC6A-0801-4CD1-AE09-ADACCF884865")
