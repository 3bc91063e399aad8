// The faces of a loopback-mix effect node and of a live audio source's input
// pins: choosing the device (IFileSourceFilter), the effect's own interface
// (ILoopbackMixFilter), the input mixer (IAMAudioInputMixer) and the device volume
// (ISimpleAudioVolume). Each is a face of the node (its IUnknown is the node's);
// the node hands out those its script entry lists by name.
//
// Journal lines of the node: "Load(id)", "SetCaptureObject(<kind>|null)",
// "SetDelay(n)", "SetMixMode(n)", "put_Enable(n)", "put_MixLevel(%.2f)",
// "SetMasterVolume(%.2f)", "SetMute(n)"; an input pin's mixer calls carry the
// prefix "Pin.". A node's "pins" entries "mixon" and "mixoff" are input pins
// whose mixer reports itself enabled or not.
#pragma once

#include <strmif.h>

#include <memory>

#include "platform/String.h"

class CStandinRecord;

class CStandinMixControls {
public:
    CStandinMixControls(IUnknown* identity, CStandinRecord& record);
    ~CStandinMixControls();
    CStandinMixControls(const CStandinMixControls&) = delete;
    CStandinMixControls& operator=(const CStandinMixControls&) = delete;

    // The face for 'iid' when 'offers' (a ",name,name," list) names its interface.
    HRESULT Query(REFIID iid, const CString& offers, void** object);

    // An input pin of a live audio source whose mixer journals into 'record'.
    static IPin* MakeMixerPin(CStandinRecord& record, bool enabled);

    struct Faces;

private:
    std::unique_ptr<Faces> m_faces;
};
