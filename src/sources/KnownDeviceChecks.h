// What the studio does for known capture devices once their graph exists: the
// stream-correction mode, the timer's checks of a card's input resolution and
// routed input signal, the Live Gamer HD's S/PDIF audio route, the Elgato
// device setting, the classic HD PVR test, the search for a locked signal and
// the crossbar routes of two AVerMedia cards after a restart.
#pragma once

#include <strmif.h>

#include "interfaces/GraphBuilderEngine.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CVideoPlaceGlobalCam;
class CVideoSourcePlace;

// Vendor property sets of capture cards.
inline constexpr GUID kCardOutputFormatSet = corvix_uuid::Parse("1BD55918-BAF5-4781-8D76-E0A0A5E1D2B8");
inline constexpr GUID kCardInputFormatSet = corvix_uuid::Parse("A1DFC885-1DFB-4A70-8F99-A5CBAF52ACC4");
inline constexpr GUID kCardSignalSet = corvix_uuid::Parse("0218F181-0635-466A-BFBB-44B844760DA6");

// Chooses the clean or checking time-stamp mode of "KRStreamCorr0"; S_OK.
HRESULT SetStreamCorrectionMode(IGraphBuilderEngine* graph);
// A device graph that took a new document: its audio source, capture pin and
// interleaving choose the time-stamp mode again. E_POINTER without a graph.
HRESULT ConfigureCaptureAudioPins(IGraphBuilderEngine* graph);
// 1 when the card's input size equals 'width' x 'height', 0 after storing another
// size in the record, or a failure.
HRESULT CheckCaptureInputResolution(CCorvixMavrenDlg* owner, CVideoPlaceGlobalCam& record, IKsPropertySet* card,
                                    int32_t width, int32_t height);
// 1 when the routed input's signal value is unchanged or seen first, 0 when it
// changed (the new value is stored), or a failure.
HRESULT CheckRoutedInputSignal(CCorvixMavrenDlg* owner, CVideoPlaceGlobalCam& record, IAMCrossbar* crossbar,
                               IKsPropertySet* card);
// 1 when the audio-decoder output has a route, the route call's result when one
// was made, E_NOINTERFACE without such an output or an S/PDIF input, E_FAIL for
// other devices.
HRESULT RouteLiveGamerHdSpdifAudio(CCorvixMavrenDlg* owner, const wchar_t* moniker, IAMCrossbar* crossbar);
// 1 when the filter is no Elgato device, S_OK once applied, or a failure.
HRESULT ApplyElgatoDeviceSetting(CCorvixMavrenDlg* owner, IUnknown* filter, const CVideoSourcePlace& settings,
                                 uint64_t instance, CVideoPlaceGlobalCam& record);
// False for the classic HD PVR models (their encoder is prepared), true otherwise.
bool IsNotClassicHdPvr(const wchar_t* moniker);
// 0 when a locked signal is present or found, 1 otherwise; E_POINTER without a graph.
HRESULT SearchCrossbarForSignal(IGraphBuilderEngine* graph);
// The AVerMedia C985 and C875 take up their input again only when the routes of
// "Live:VideoCrossbar1" are made anew after a restart: each routed output is
// routed again to its input. S_FALSE for other devices, E_POINTER without a graph.
HRESULT ApplyAverMediaCrossbarFix(IGraphBuilderEngine* graph);
