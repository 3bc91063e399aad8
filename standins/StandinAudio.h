// Stand-ins of the sound engine (kind "sound": journals the mix format it is
// given; GetRenderDevice hands out a render-device object of kind "renderdev",
// or none when "renderdev" is scripted "none"; GetCaptureDevice journals
// "GetCaptureDevice()" and hands out a custom capture object of kind "capturedev")
// and of the device helper (kind
// "devhelper": FindAudioDevice journals the video name and answers "answer", or
// fails with "hr:FindAudioDevice"; without an answer it fails with E_FAIL).
// The sound engine also names its proxy channel ("SetProxyName(name)", failing
// with "hr:SetProxyName"; GetChannelText answers that name). The audio proxy
// server (kind "audioproxy") journals "SetProxyName(name)", "SetDevice(n)" and
// "Start()", each failing with "hr:<operation>". The game enumerator (kind
// "gameenum") journals "SetSettings(text)" and answers GetList with the scripted
// "list" ("<configuration />" without one), or fails with "hr:GetList".
#pragma once

#include <objbase.h>

namespace standin {
HRESULT CreateSoundEngine(IUnknown* outer, REFIID iid, void** object);
HRESULT CreateDeviceHelper(IUnknown* outer, REFIID iid, void** object);
HRESULT CreateAudioProxyServer(IUnknown* outer, REFIID iid, void** object);
HRESULT CreateGameEnumerator(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
