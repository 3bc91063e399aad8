// Stand-ins of the sound engine (kind "sound": journals the mix format it is
// given; GetRenderDevice hands out a render-device object of kind "renderdev",
// or none when "renderdev" is scripted "none") and of the device helper (kind
// "devhelper": FindAudioDevice journals the video name and answers "answer", or
// fails with "hr:FindAudioDevice"; without an answer it fails with E_FAIL).
#pragma once

#include <objbase.h>

namespace standin {
HRESULT CreateSoundEngine(IUnknown* outer, REFIID iid, void** object);
HRESULT CreateDeviceHelper(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
