// The "<configure>" documents of the studio's audio graphs: the meters graph that
// mixes every input, the single-input graphs of multi-track recording, the split
// graph that copies the mix to the split target and the monitor graph. One
// writer turns tables of elements into the documents.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/String.h"

// One element: its attributes in order, then its children; 'content' (XML) is
// written verbatim inside it.
struct DocElement {
    CString name;
    std::vector<std::pair<CString, CString>> attributes;
    std::vector<DocElement> children;
    CString content;
};

// "<configure>" with the children one per line, one tab per level; the graph
// control text, when given, stands before the first child.
CString WriteConfigureDocument(const CString& graphControl, const std::vector<DocElement>& children);

struct AudioGraphSettings {
    CString graphControl;
    CString microphone;         // the chosen device's display name; empty: none
    uint32_t sampleRate = 0;    // 0: no "audioformat"
    uint32_t channels = 0;
    int32_t captureLatency = 100;
    int32_t inputCount = 0;
    bool noiseSuppression = false;
    bool secondDsp = false;
};

// The effects that process the microphone (or the first input), in order; an
// effect with an "enabled when" switch is left out while the switch is off.
struct ChainEffect {
    const wchar_t* id;
    const wchar_t* clsid;
    bool AudioGraphSettings::*enabledWhen;  // null: always
};
extern const ChainEffect kAudioEffectChain[4];

CString MetersGraphDocument(const AudioGraphSettings& settings);
CString InputGraphDocument(const AudioGraphSettings& settings);
CString SplitGraphDocument(const CString& graphControl, const CString& targetFile, HWND window);
CString MonitorGraphDocument(const CString& monitorTarget);
