// Where a source's property sets hand a stored setting to the part of the source
// that uses it: effect nodes of the capture or playback graph, the engine
// object's capture parameters, the content of a page or movie.
#pragma once

#include <windows.h>

#include "platform/String.h"

class CVideoSource;

namespace source_settings {

void ApplyStreamDelay(CVideoSource& source);      // "KRStreamDelay" from "StreamDelay"
void ApplyAudioDelay(CVideoSource& source);       // "KRAudioDelay" from "AudioDelay"
void ApplyAudioGain(CVideoSource& source);        // "KRAudioGain" from the three gain settings
void ApplyAudioRenderTarget(CVideoSource& source);  // "sounddev" as the graph's audio output
void ApplyDeinterlace(CVideoSource& source);      // "fdeinterlace" into the video object
void ApplyTriDefSmartCam(CVideoSource& source);   // the smart-camera effect's settings
void ApplyLiveSourceExt(CVideoSource& source);    // "key_rssmartcamconfig" into "Live:VideoSource"
void ApplyTobiiEnable(CVideoSource& source);
void ApplyTobiiParams(CVideoSource& source);
void ApplyScreenCaptureParams(CVideoSource& source, bool restart);
HRESULT ApplyGameCaptureParams(CVideoSource& source, bool restart);
void SaveDeviceSettings(CVideoSource& source);     // the device's settings into its camera record
void SaveDeviceFormatAndSettings(CVideoSource& source);
void ConfigureCaptureAudioPins(CVideoSource& source);
// Pushes the content size of a page, movie or model to the engine object;
// E_UNEXPECTED for other types.
HRESULT PushContentSize(CVideoSource& source);
// Get<name> or Set<name> ("Configuration" without a name) of the page or movie.
HRESULT CallContentGetSet(CVideoSource& source, CString& value, bool get, const wchar_t* name);
HRESULT ExecuteScript(CVideoSource& source, const CString& script);
HRESULT GetConfigurationPage(CVideoSource& source, CString& value);
// "itemavail" of the PowerPoint plug-in; false when there is no plug-in.
bool AskPowerPointAvailable(CVideoSource& source, CString& answer, HRESULT& result);
// The game-capture instance record of the source as XML (root "src").
HRESULT CheckGameRenderFix(CVideoSource& source, CString& xml);
// The grant text of the source's content identity (32 lowercase hex digits).
HRESULT ComputeDllGrant(CVideoSource& source, CString& grant);

} // namespace source_settings
