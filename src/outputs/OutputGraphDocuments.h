// The texts an output's start gives the render engine and the graph builder:
// the hardware encode object, the shared encoder's graph, the output graph with
// its common settings, the replay's video object and the extra audio-track graph.
#pragma once

#include <cstdint>

#include "core/KRXMLParser.h"
#include "outputs/ChannelDescription.h"
#include "platform/String.h"

namespace outputdocs {

// The XML text of the document's child element of that name; empty without one.
CString ElementXml(CKRXMLParser2& document, const wchar_t* name);

// "EffectUnk:<id>": the node that implements an effect.
CString EffectNode(const wchar_t* effectId);

// The encode object of a hardware codec fed by the object 'sourceId'; 'objectId'
// receives its fresh id.
CString EncodeObject(const CChannelDescription& description, const CString& sourceId, int64_t window,
                     int32_t eventId, CString& objectId);

struct EncoderOptions {
    CString codec, options;
};
// The codec text split into the codec's name and the encoder context's options;
// "&" parts become context options unless marked "ex:".
EncoderOptions MakeEncoderOptions(const CString& codecText, int32_t bitrate, int32_t keyFrameRate);
// "ctx:b:<bit rate>&ctx:g:<key-frame rate>", then "&" and 'rest' when there is
// any; rates below 1 take their defaults.
CString ContextOptions(int32_t bitrate, int32_t keyFrameRate, const CString& rest);

CString EncoderGraph(const CString& head, bool frameRateConverter, int64_t window, int32_t eventId);

struct OutputGraphInput {
    CString head;                 // the channel's "graphcontrol" element, else the window's stream head
    bool nativeVideo = false;     // a hardware codec or an encoder graph feeds it
    bool encoderGraph = false;
    bool frameRateConverter = false;  // converted in this graph (no encoder graph)
    int64_t window = 0;
    int32_t instanceId = 0;
};
// The output graph with its common settings, loaded into 'document'.
HRESULT OutputGraph(const CChannelDescription& description, CKRXMLParser2& channel, const OutputGraphInput& input,
                    CKRXMLParser2& document);

// Appends an "effect" element to "videostream" or "audiostream".
HRESULT AppendEffect(CKRXMLParser2& document, const wchar_t* stream, const wchar_t* id, const wchar_t* clsid = nullptr,
                     bool optional = false);

CString ReplayVideoObject(int64_t window, int32_t instanceId, CString& objectId);

CString ExtraTrackGraph(const CString& head, int32_t audioBitrate, const CString& audioFormat);

} // namespace outputdocs

struct IGraphBuilderEngine;
// Names the newest audio input of the graph's "FileWriter" node (the pin before
// the writer's free one); callers ignore the result.
HRESULT SetWriterTrackName(IGraphBuilderEngine* graph, const wchar_t* name);
