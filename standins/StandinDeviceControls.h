// The device controls a graph node of a capture graph can offer: camera control
// and picture values, a crossbar, extension units, stream capabilities and a
// capture card's blocks. Each is a face of the node (its IUnknown is the node's);
// the node hands out those its script entry lists.
//
// Script keys of the node (IStandinControl::Script on the node's record):
//   "camera:<p>", "procamp:<p>"   "value,flags" of property p (else Get fails with
//                                 HRESULT_FROM_WIN32(ERROR_NOT_FOUND)); Set keeps what it is given
//   "camera-range:<p>", "procamp-range:<p>"   "min,max,delta,default,caps"
//   "camera-block:<p>", "procamp-block:<p>"   Set of p blocks: "read" in a synchronous
//                                 read that only CancelSynchronousIo (or the node's Fire
//                                 "unblock") ends; a number: deaf to the cancel, it returns
//                                 after that many ms (at most 5000). Either way the value is
//                                 not kept, and "<Name>.Set(p) returned: aborted | after its
//                                 delay | released" is journalled when the call comes back
//   "hr:CameraControl.Get", "hr:VideoProcAmp.Get"   every Get fails with that HRESULT
//   "format"                      IAMStreamConfig::GetFormat: "<kind>:w,h,frametime,{subtype}
//                                 [,interlace[,size]]" (kinds as in "caps"; 'size' makes the
//                                 format block that many bytes)
//   "persist"                     IPersistStream::Save writes this text ("hr:PersistSave" fails it)
//   "crossbar"                    "outputs,inputs" (no routes at first)
//   "crossbar-out", "crossbar-in" the pins' physical types, comma-separated, each
//                                 "type" or "type/related" (0x for hex; no related: -1)
//   "locked"                      inputs that lock the analogue decoder while this
//                                 node's crossbar routes one of them
//   "connection"                  the pin's connection: "video" or "audio", ",compressed"
//   "connection-size"             "cx,cy" adds a VIDEOINFOHEADER of that size to it, "cx,cy,2"
//                                 a VIDEOINFOHEADER2
//   "stat:<n>"                    IAMAudioRendererStats::GetStatParam(n): "first,second"
//   "ksnodes"                     topology node kinds in order: "unit" (an extension
//                                 unit) or "other", comma-separated
//   "caps"                        capabilities, ';'-separated: "video:w,h,frametime,{subtype}",
//                                 "video2:..." (the second header) or "audio"
//   "devinfo"                     "name|type|bus|vid|pid|subvid|subpid|raw|compressed"
//   "device"                      the device number in the card's handle block
//   "delay"                       the actual delay the card reports
//   "ksget:{set}:<id>"            IKsPropertySet::Get's answer: space-separated 32-bit words
//   "encoder"                     the node speaks the HD PVR encoder's commands ("1"), or
//                                 also refuses configuration mode ("refuse")
//   "modeafter"                   encoder: reads of the configuration mode until it follows
//                                 the last request (default 1)
//   "enc:<code>[:<sub>:<+28>]"    encoder: what a read of that command answers from +24 on
//                                 (space-separated words) until the program wrote it;
//                                 "hr:EncoderGet" makes every read fail,
//                                 "hr:EncoderSet:0x<code>" every write of that command
// Interfaces by name also "IKsPropertySet", "IElgatoDevice", "IElgatoDeviceSettings",
// "IAMAnalogVideoDecoder", "IPin", "IPersistStream", "ILiveSourceExtension", "IStudioRangeRenderer",
// "IAMAudioRendererStats".
// Journal lines: "CameraControl.Set(p, v, f)", "VideoProcAmp.Set(p, v, f)",
// "Route(out, in)", "KsProperty(get|set|support, {set}, id, node[, value])",
// "GetDeviceInfo(device)", "GetActualDelay(compressed)", "KsSet({set}, id, instance bytes,
// data bytes: <the data's 32-bit words>)", "LiveSourceExt.SetValue(v)", "GetFormat()",
// "PersistSave()", "PersistLoad()", "EncoderSet(0x<code>, <size>: <words from +24>)"
// or for a text "EncoderSet(0x<code>, <size>: \"<text>\")", "EncoderGet(0x<code>, <size>)",
// "GetSettings()", "SetSettings(<+520>, <+556>)", "HorizontalLocked()", "ConnectionMediaType()",
// "GetStatParam(n)".
#pragma once

#include <strmif.h>

#include <map>
#include <memory>
#include <string>

#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"

class CStandinRecord;

class CStandinDeviceControls {
public:
    CStandinDeviceControls(IUnknown* identity, CStandinRecord& record);
    ~CStandinDeviceControls();
    CStandinDeviceControls(const CStandinDeviceControls&) = delete;
    CStandinDeviceControls& operator=(const CStandinDeviceControls&) = delete;

    // The face for 'iid' when 'offers' (a ",name,name," list) names its interface.
    HRESULT Query(REFIID iid, const CString& offers, void** object);

    IUnknown* Identity() const { return m_identity; }
    CStandinRecord& Record() const { return m_record; }
    // Kept state: control values, routes and extension-unit values by key.
    std::map<std::wstring, CString> m_state;
    // A blocking Set ("read" or a delay in ms, see above); S_OK when a test unblocked it.
    HRESULT Block(const CString& mode);
    // Ends a blocked "read".
    void Unblock();

private:
    CriticalSection m_pipeLock;
    UniqueHandle m_pipeReader, m_pipeWriter;
    struct Faces;
    IUnknown* const m_identity;
    CStandinRecord& m_record;
    std::unique_ptr<Faces> m_faces;
};
