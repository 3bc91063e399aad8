#include "sources/SourceSettingSeams.h"

#include "sources/VideoSource.h"

namespace source_settings {

void ApplyStreamDelay(CVideoSource&) {}
void ApplyAudioDelay(CVideoSource& source) { source.ApplyAudioDelay(); }
void ApplyAudioGain(CVideoSource& source) { source.ApplyAudioGain(); }
void ApplyAudioRenderTarget(CVideoSource& source) { source.ApplyAudioRenderTarget(); }
void ApplyDeinterlace(CVideoSource&) {}
void ApplyTriDefSmartCam(CVideoSource&) {}
void ConfigureSmartCamEffect(CVideoSource&) {}
void ApplyLiveSourceExt(CVideoSource&) {}
void ApplyTobiiEnable(CVideoSource&) {}
void ApplyTobiiParams(CVideoSource&) {}
void ApplyScreenCaptureParams(CVideoSource&, bool) {}
HRESULT ApplyGameCaptureParams(CVideoSource&, bool) { return S_FALSE; }
void SaveDeviceSettings(CVideoSource&) {}
void SaveDeviceFormatAndSettings(CVideoSource&) {}
void ConfigureCaptureAudioPins(CVideoSource&) {}

HRESULT PushContentSize(CVideoSource& source)
{
    const uint32_t type = source.m_type;
    return type == kSourceFlash || type == kSourceWebPage || type == kSourceModel3d ? S_OK : E_UNEXPECTED;
}

HRESULT CallContentGetSet(CVideoSource&, CString&, bool, const wchar_t*) { return E_NOTIMPL; }
HRESULT ExecuteScript(CVideoSource&, const CString&) { return E_UNEXPECTED; }
HRESULT GetConfigurationPage(CVideoSource&, CString&) { return E_NOTIMPL; }
bool AskPowerPointAvailable(CVideoSource&, CString&, HRESULT&) { return false; }
HRESULT CheckGameRenderFix(CVideoSource&, CString&) { return E_NOTIMPL; }
HRESULT ComputeDllGrant(CVideoSource&, CString&) { return E_NOTIMPL; }

} // namespace source_settings
