#include "standins/StandinAudio.h"

#include "interfaces/AudioMixer.h"
#include "interfaces/AudioProxy.h"
#include "interfaces/GameEnumerator.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"

namespace {

// The object a source graph's WASAPI renderer is bound to: an identity only.
class CStandinRenderDevice final : public CStandinObject {
public:
    CStandinRenderDevice() : CStandinObject(L"CStandinRenderDevice", L"renderdev") {}
};

// The custom capture object the sound engine hands out: an identity only.
class CStandinCaptureDevice final : public CStandinObject {
public:
    CStandinCaptureDevice() : CStandinObject(L"CStandinCaptureDevice", L"capturedev") {}
};

class CStandinSoundEngine final : public CStandinObject, public IAudioMixer, public IAudioProxyChannel {
public:
    CStandinSoundEngine() : CStandinObject(L"CStandinSoundEngine", L"sound") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IAudioMixer)) return GetInterface(static_cast<IAudioMixer*>(this), object);
        if (iid == __uuidof(IAudioProxyChannel)) return GetInterface(static_cast<IAudioProxyChannel*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP GetChannelText(BSTR* text) override
    {
        RETURN_HR_IF_NULL(E_POINTER, text);
        *text = nullptr;
        RETURN_HR_IF(E_FAIL, m_proxyName.IsEmpty());
        return standin::CopyOut(m_proxyName, text);
    }
    STDMETHODIMP SetProxyName(BSTR name) override
    {
        m_record->JournalFormat(L"SetProxyName(%s)", standin::Text(name));
        RETURN_IF_FAILED(m_record->InjectedFailure(L"SetProxyName"));
        m_proxyName = standin::Text(name);
        return S_OK;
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
    STDMETHODIMP GetCaptureDevice(IUnknown** device) override
    {
        m_record->Journal(L"GetCaptureDevice()");
        RETURN_HR_IF_NULL(E_POINTER, device);
        *device = nullptr;
        return ComBoundary([&] { return standin::CreateAndQuery<CStandinCaptureDevice>(IID_IUnknown, reinterpret_cast<void**>(device)); });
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

private:
    CString m_proxyName;
};

class CStandinAudioProxyServer final : public CStandinObject, public IAudioProxyServer {
public:
    CStandinAudioProxyServer() : CStandinObject(L"CStandinAudioProxyServer", L"audioproxy") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IAudioProxyServer)) return GetInterface(static_cast<IAudioProxyServer*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP SetProxyName(BSTR name) override
    {
        m_record->JournalFormat(L"SetProxyName(%s)", standin::Text(name));
        return m_record->InjectedFailure(L"SetProxyName");
    }
    STDMETHODIMP Start() override
    {
        m_record->Journal(L"Start()");
        return m_record->InjectedFailure(L"Start");
    }
    STDMETHODIMP SetDevice(LONG device) override
    {
        m_record->JournalFormat(L"SetDevice(%d)", int(device));
        return m_record->InjectedFailure(L"SetDevice");
    }
};

class CStandinGameEnumerator final : public CStandinObject, public IGameEnumerator {
public:
    CStandinGameEnumerator() : CStandinObject(L"CStandinGameEnumerator", L"gameenum") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IGameEnumerator)) return GetInterface(static_cast<IGameEnumerator*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP SetSettings(BSTR settings) override
    {
        m_record->JournalFormat(L"SetSettings(%s)", standin::Text(settings));
        return m_record->InjectedFailure(L"SetSettings");
    }
    STDMETHODIMP GetList(BSTR* list) override
    {
        m_record->Journal(L"GetList()");
        RETURN_HR_IF_NULL(E_POINTER, list);
        *list = nullptr;
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetList"));
        CString scripted(L"<configuration />");
        m_record->Scripted(L"list", scripted);
        return standin::CopyOut(scripted, list);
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
    // The drag-and-drop wrapper: "IsDragDropEnabled(window)" answers what the last
    // "EnableDragDrop(window, flag)" set (windows journalled as "window" or "null").
    STDMETHODIMP IsDragDropEnabled(HWND window, int* enabled) override
    {
        m_record->JournalFormat(L"IsDragDropEnabled(%s)", window ? L"window" : L"null");
        RETURN_HR_IF_NULL(E_POINTER, enabled);
        *enabled = m_dragDropEnabled;
        return m_record->InjectedFailure(L"IsDragDropEnabled");
    }
    STDMETHODIMP EnableDragDrop(HWND window, int enable) override
    {
        m_record->JournalFormat(L"EnableDragDrop(%s, %d)", window ? L"window" : L"null", enable);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"EnableDragDrop"));
        m_dragDropEnabled = enable;
        return S_OK;
    }

private:
    int m_dragDropEnabled = 0;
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

HRESULT CreateAudioProxyServer(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinAudioProxyServer>(iid, object);
}

HRESULT CreateGameEnumerator(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinGameEnumerator>(iid, object);
}

} // namespace standin
