// The control panel's tables: its property sliders and the device-graph nodes
// its Configure menu offers.
#include <iterator>

#include "sources/VideoSource.h"
#include "views/ControlDlg.h"

namespace {

using C = CControlDlg;

// Vertical sliders have their minimum at the top: the value goes up as the thumb does.
constexpr int kNegated = -1;
constexpr int kReset = 230;  // key range and key brightness return to the value 25

const ControlSliderRow kSliderRows[] = {
    {C::kVolume, L"prop:volume", 0, 100, false, 0, 0, 1,
     [](CVideoItem&, CVideoSource& source) { return source.m_volume; }},
    {C::kBrightness, L"prop:cc_brightness", -100, 100, true, 0, 0, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.GetPresetBrightness(); }},
    {C::kContrast, L"prop:cc_contrast", -100, 100, true, 0, 0, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.GetPresetContrast(); }},
    {C::kHue, L"prop:cc_hue", -180, 180, true, 0, 0, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.GetPresetHue(); }},
    {C::kSaturation, L"prop:cc_saturation", -100, 100, true, 0, 0, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.GetPresetSaturation(); }},
    {C::kOpacity, L"prop:alpha", 0, 255, true, 0, 255, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.GetPresetAlpha(); }},
    {C::kKeyHue, L"prop:key_chromahue", -180, 180, true, 0, 0, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.m_keyChromaHue; }},
    {C::kKeyRange, L"prop:key_chromarang", 0, 255, true, kReset, 255, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.m_keyChromaRang; }},
    {C::kKeyBrightness, L"prop:key_chromabr", 0, 255, true, kReset, 255, kNegated,
     [](CVideoItem& item, CVideoSource&) { return item.m_keyChromaBr; }},
};
static_assert(std::size(kSliderRows) == sizeof(CControlDlg::m_lookSliders) / sizeof(CControlDlg::m_lookSliders[0]) + 1);

const ControlConfigureNode kConfigureNodes[] = {
    {1, L"Live:VideoSource", L"Video Input", false},
    {2, L"Live:VideoCapturePin", L"Video Output", false},
    {3, L"Live:TVTuner", L"TV Tuner", false},
    {4, L"Live:VideoCrossbar1", L"Crossbar", false},
    {5, L"Live:VideoCrossbar2", L"Crossbar 2", false},
    {6, L"Live:AudioSource", L"Audio Input", false},
    {7, L"Live:AudioCapturePin", L"Audio Output", false},
    {8, L"Live:TVAudio", L"TV Tuner (audio)", false},
    {9, L"Live:VfwCaptureSource", L"VFW Input", false},
    {10, L"Live:VfwCaptureFormat", L"VFW Output", false},
    {11, L"Live:VfwCaptureDisplay", L"VFW Display", false},
    {12, L"Live:HwVideoEncoder", L"Hw Video Encoder", false},
    {13, L"Live:HwAudioEncoder", L"Hw Audio Encoder", false},
    {14, L"Live:HwMux", L"Hw Multiplexer", false},
    {15, L"Render:VideoRenderer", L"Video Renderer", true},
    {16, L"Render:AudioRenderer", L"Audio Renderer", true},
};

} // namespace

std::span<const ControlSliderRow> CControlDlg::SliderRows() { return kSliderRows; }
std::span<const ControlConfigureNode> CControlDlg::ConfigureNodes() { return kConfigureNodes; }
