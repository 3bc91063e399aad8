#include "sources/SourceSettingSeams.h"

#include "sources/KnownDeviceChecks.h"
#include "sources/VideoSource.h"

namespace source_settings {

void ApplyStreamDelay(CVideoSource& source) { source.ApplyStreamDelay(); }
void ApplyAudioDelay(CVideoSource& source) { source.ApplyAudioDelay(); }
void ApplyAudioGain(CVideoSource& source) { source.ApplyAudioGain(); }
void ApplyAudioRenderTarget(CVideoSource& source) { source.ApplyAudioRenderTarget(); }
void ApplyDeinterlace(CVideoSource& source) { source.ApplyDeinterlace(); }
void ApplyTriDefSmartCam(CVideoSource& source) { source.ApplyTriDefSmartCam(); }
void ApplyLiveSourceExt(CVideoSource& source) { source.ApplyLiveSourceExt(); }
void ApplyTobiiEnable(CVideoSource& source) { source.ApplyTobiiEnable(); }
void ApplyTobiiParams(CVideoSource& source) { source.ApplyTobiiParams(); }
void ApplyScreenCaptureParams(CVideoSource& source, bool restart) { source.ApplyScreenCaptureParams(restart); }
HRESULT ApplyGameCaptureParams(CVideoSource& source, bool restart) { return source.ApplyGameCaptureParams(restart); }
void SaveDeviceSettings(CVideoSource& source) { source.SaveDeviceSettings(); }
void SaveDeviceFormatAndSettings(CVideoSource& source) { source.SaveDeviceFormatAndSettings(); }
void ConfigureCaptureAudioPins(CVideoSource& source)
{
    if (IGraphBuilderEngine* graph = source.GetRunningGraph()) ::ConfigureCaptureAudioPins(graph);
}

HRESULT PushContentSize(CVideoSource& source) { return source.UpdateContentSize(); }
HRESULT CallContentGetSet(CVideoSource& source, CString& value, bool get, const wchar_t* name)
{
    return source.CallContentGetSet(value, get, name);
}
HRESULT ExecuteScript(CVideoSource& source, const CString& script) { return source.ExecuteScript(script); }
HRESULT GetConfigurationPage(CVideoSource& source, CString& value) { return source.GetConfigurationPage(value); }
bool AskPowerPointAvailable(CVideoSource& source, CString& answer, HRESULT& result)
{
    if (!source.m_plugin) return false;
    result = source.m_plugin->CallProperty(L"itemavail", answer, true);
    return true;
}
HRESULT CheckGameRenderFix(CVideoSource& source, CString& xml)
{
    return source.BuildGameSourceXml(xml, source.m_gameRecord);
}
HRESULT ComputeDllGrant(CVideoSource& source, CString& grant) { return source.ComputeDllGrant(grant); }

} // namespace source_settings
