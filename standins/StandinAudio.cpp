#include "standins/StandinAudio.h"

#include "interfaces/AudioMixer.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"

namespace {

// The object a source graph's WASAPI renderer is bound to: an identity only.
class CStandinRenderDevice final : public CStandinObject {
public:
    CStandinRenderDevice() : CStandinObject(L"CStandinRenderDevice", L"renderdev") {}
};

class CStandinSoundEngine final : public CStandinObject, public IAudioMixer {
public:
    CStandinSoundEngine() : CStandinObject(L"CStandinSoundEngine", L"sound") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IAudioMixer)) return GetInterface(static_cast<IAudioMixer*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP GetRenderDevice(IUnknown** device) override
    {
        m_record->Journal(L"GetRenderDevice()");
        RETURN_HR_IF_NULL(E_POINTER, device);
        *device = nullptr;
        CString scripted;
        if (m_record->Scripted(L"renderdev", scripted) && scripted == L"none") return S_FALSE;
        return ComBoundary([&] { return standin::CreateAndQuery<CStandinRenderDevice>(IID_IUnknown, reinterpret_cast<void**>(device)); });
    }
    STDMETHODIMP SetFormat(const WAVEFORMATEX* format) override
    {
        RETURN_HR_IF_NULL(E_POINTER, format);
        m_record->JournalFormat(L"SetFormat(%u, %u, %u, %u, %u, %u, %u)", unsigned(format->wFormatTag),
                                unsigned(format->nChannels), unsigned(format->nSamplesPerSec),
                                unsigned(format->nAvgBytesPerSec), unsigned(format->nBlockAlign),
                                unsigned(format->wBitsPerSample), unsigned(format->cbSize));
        return m_record->InjectedFailure(L"SetFormat");
    }
};

class CStandinDeviceHelper final : public CStandinObject, public IDeviceHelper {
public:
    CStandinDeviceHelper() : CStandinObject(L"CStandinDeviceHelper", L"devhelper") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IDeviceHelper)) return GetInterface(static_cast<IDeviceHelper*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP FindAudioDevice(BSTR video, BSTR* audio) override
    {
        m_record->JournalFormat(L"FindAudioDevice(%s)", standin::Text(video));
        RETURN_HR_IF_NULL(E_POINTER, audio);
        *audio = nullptr;
        RETURN_IF_FAILED(m_record->InjectedFailure(L"FindAudioDevice"));
        CString answer;
        RETURN_HR_IF(E_FAIL, !m_record->Scripted(L"answer", answer));
        return standin::CopyOut(answer, audio);
    }
};

} // namespace

namespace standin {

HRESULT CreateSoundEngine(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinSoundEngine>(iid, object);
}

HRESULT CreateDeviceHelper(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinDeviceHelper>(iid, object);
}

} // namespace standin
