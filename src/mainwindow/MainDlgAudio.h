// The main window's audio state: what the audio graphs are built from, the
// graphs themselves and the meter table.
#pragma once

#include <strmif.h>

#include <map>
#include <utility>
#include <vector>

#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/BackgroundWorker.h"
#include "model/KRAudioInputMixDevices.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

struct MainDlgAudio {
    CBackgroundWorker soundWorker;  // made at start-up, stopped at destruction

    // ---- Settings the audio graphs are built from ----
    CString microphone;              // "microphonedev": a friendly name, "empty" for none
    uint32_t sampleRate = 0;         // 0: not given
    uint32_t channels = 0;
    int32_t captureLatency = 100;
    int32_t inputCount = 1;          // the inputs the graphs were built for
    int32_t maxMicVolume = 100;      // the volume sliders' ranges
    int32_t maxSpeakerVolume = 100;
    // A volume held to its slider's range, whichever road it comes by (a client,
    // the value kept under the settings key): the mixer is given no negative
    // level and none the user could not set with the slider.
    int32_t HeldMicVolume(int32_t volume) const { return volume < 0 ? 0 : volume > maxMicVolume ? maxMicVolume : volume; }
    int32_t HeldSpeakerVolume(int32_t volume) const
    {
        return volume < 0 ? 0 : volume > maxSpeakerVolume ? maxSpeakerVolume : volume;
    }
    CKRAudioInputMixDevices inputs;  // "microphonedev2"
    // Counts the applications of the inputs to the graphs: one that began inside
    // another (a client's capture proxy changed the inputs) supersedes it.
    uint32_t mixBuilds = 0;
    CString gainConfiguration = L"<configuration />";
    CString dspConfiguration = L"<configuration />";
    CString secondDspConfiguration = L"<configuration />";
    bool secondDspEnabled = false;
    CString noiseSuppressionConfiguration;
    bool noiseSuppressionEnabled = false;
    bool applicationTrack = false;   // "sound_activeapptrack"
    bool multiTrack = false;         // "experimental:multitrackrec"
    CString monitorTarget;           // "soundmon": an XML fragment; empty: no monitor graph
    CString graphControl = L"<graphcontrol debuggraph=\"1\" log=\"1\" />";
    // "showaudbtn": the audio button in use (start-up makes it 2); the microphone
    // controls show mix input buttonMode - 2, the speaker controls buttonMode - 1.
    int32_t buttonMode = 1;
    bool speakerDuplicate = false;   // "audbtnspkdup"

    // ---- The graphs ----
    ComPtr<IGraphBuilderEngine> meters;
    ComPtr<IGraphBuilderEngine> split;
    ComPtr<IGraphBuilderEngine> monitor;
    std::vector<ComPtr<IGraphBuilderEngine>> inputGraphs;  // multi-track recording only
    ComPtr<IGraphBuilderEngine> applicationTrackGraph;

    // The audio lock guards the meter table: a meter effect's filter (held while
    // listed, so its key is never reused) -> -1 for the level meter, n for input n.
    CriticalSection lock;
    std::map<IBaseFilter*, std::pair<ComPtr<IBaseFilter>, int>> meterTable;
    // Also under the audio lock: where the meter updates go ("meterswnd", "metersmsg").
    int64_t metersWindow = 0;
    int32_t metersMessage = 0;
};
