#include "standins/StandinMixControls.h"

#include <audioclient.h>

#include "interfaces/GraphNodes.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "platform/Unknown.h"
#include "standins/DeviceFakes.h"
#include "standins/FakeCom.h"
#include "standins/StandinControl.h"
#include "standins/StandinRecord.h"

// Named, not anonymous: the members of Faces below are of these types.
namespace mix_control_faces {

template <class Interface> class CNodeFace : public Interface {
public:
    CNodeFace(IUnknown* identity, CStandinRecord& record) : m_identity(identity), m_record(record) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return m_identity->QueryInterface(iid, object); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_identity->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_identity->Release(); }

protected:
    IUnknown* const m_identity;
    CStandinRecord& m_record;
};

// The mixer calls, journalled with a prefix; the enable state is kept. 'Base'
// derives from IAMAudioInputMixer.
template <class Base> class CMixerCalls : public Base {
public:
    template <class... Args>
    CMixerCalls(CStandinRecord& record, const wchar_t* prefix, BOOL enabled, Args&&... args)
        : Base(std::forward<Args>(args)...), m_calls(record), m_prefix(prefix), m_enabled(enabled)
    {
    }
    STDMETHODIMP put_Enable(BOOL enable) override
    {
        m_enabled = enable;
        m_calls.JournalFormat(L"%sput_Enable(%d)", m_prefix, int(enable));
        return S_OK;
    }
    STDMETHODIMP get_Enable(BOOL* enable) override
    {
        RETURN_HR_IF_NULL(E_POINTER, enable);
        *enable = m_enabled;
        return S_OK;
    }
    STDMETHODIMP put_MixLevel(double level) override
    {
        m_calls.JournalFormat(L"%sput_MixLevel(%.2f)", m_prefix, level);
        return S_OK;
    }
    STDMETHODIMP get_MixLevel(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Mono(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Mono(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Loudness(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Loudness(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Pan(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Pan(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Treble(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Treble(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrebleRange(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Bass(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Bass(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_BassRange(double*) override { return E_NOTIMPL; }

private:
    CStandinRecord& m_calls;
    const wchar_t* m_prefix;
    BOOL m_enabled;
};

class CFileSource final : public CNodeFace<IFileSourceFilter> {
public:
    using CNodeFace::CNodeFace;
    STDMETHODIMP Load(LPCOLESTR name, const AM_MEDIA_TYPE* type) override
    {
        m_record.JournalFormat(L"Load(%s%s)", name ? name : L"null", type ? L", type" : L"");
        return S_OK;
    }
    STDMETHODIMP GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
};

class CLoopbackMix final : public CNodeFace<ILoopbackMixFilter> {
public:
    using CNodeFace::CNodeFace;
    STDMETHODIMP SetCaptureObject(IUnknown* object) override
    {
        CString kind = L"null";
        if (ComPtr<IStandinControl> control; object && SUCCEEDED(object->QueryInterface(__uuidof(IStandinControl), control.PutVoid()))) {
            BStr name;
            control->GetKind(name.Put());
            kind = name.ToString();
        } else if (object) {
            kind = L"object";
        }
        m_record.JournalFormat(L"SetCaptureObject(%s)", kind);
        return S_OK;
    }
    STDMETHODIMP SetDelay(LONGLONG delay) override
    {
        m_record.JournalFormat(L"SetDelay(%I64d)", delay);
        return S_OK;
    }
    STDMETHODIMP SetMixMode(LONG mix) override
    {
        m_record.JournalFormat(L"SetMixMode(%d)", int(mix));
        return S_OK;
    }
};

class CSimpleVolume final : public CNodeFace<ISimpleAudioVolume> {
public:
    using CNodeFace::CNodeFace;
    STDMETHODIMP SetMasterVolume(float level, LPCGUID) override
    {
        m_record.JournalFormat(L"SetMasterVolume(%.2f)", double(level));
        return S_OK;
    }
    STDMETHODIMP GetMasterVolume(float*) override { return E_NOTIMPL; }
    STDMETHODIMP SetMute(BOOL mute, LPCGUID) override
    {
        m_record.JournalFormat(L"SetMute(%d)", int(mute));
        return S_OK;
    }
    STDMETHODIMP GetMute(BOOL*) override { return E_NOTIMPL; }
};

struct PinWithMixer : public FakePinBase, public IAMAudioInputMixer {};

// An input pin of a live audio source with its own mixer.
class CMixerPin final : public CUnknown, public CMixerCalls<PinWithMixer> {
public:
    CMixerPin(CStandinRecord& record, bool enabled)
        : CUnknown(L"CStandinMixerPin", nullptr), CMixerCalls(record, L"Pin.", enabled), m_record(&record)
    {
    }
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IPin)) return GetInterface(static_cast<IPin*>(this), object);
        if (iid == __uuidof(IAMAudioInputMixer)) return GetInterface(static_cast<IAMAudioInputMixer*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override
    {
        RETURN_HR_IF_NULL(E_POINTER, direction);
        *direction = PINDIR_INPUT;
        return S_OK;
    }

private:
    const ComPtr<CStandinRecord> m_record;  // the node's record outlives the pin
};

} // namespace mix_control_faces

struct CStandinMixControls::Faces {
    Faces(IUnknown* identity, CStandinRecord& record)
        : fileSource(identity, record), loopbackMix(identity, record), mixer(record, L"", FALSE, identity, record),
          volume(identity, record)
    {
    }
    mix_control_faces::CFileSource fileSource;
    mix_control_faces::CLoopbackMix loopbackMix;
    mix_control_faces::CMixerCalls<mix_control_faces::CNodeFace<IAMAudioInputMixer>> mixer;
    mix_control_faces::CSimpleVolume volume;
};

CStandinMixControls::CStandinMixControls(IUnknown* identity, CStandinRecord& record)
    : m_faces(std::make_unique<Faces>(identity, record))
{
}

CStandinMixControls::~CStandinMixControls() = default;

HRESULT CStandinMixControls::Query(REFIID iid, const CString& offers, void** object)
{
    const auto hand = [&](const wchar_t* name, IUnknown* face) {
        return device_fakes::HandOfferedFace(offers, name, face, object);
    };
    Faces& f = *m_faces;
    if (iid == __uuidof(IFileSourceFilter)) return hand(L"IFileSourceFilter", &f.fileSource);
    if (iid == __uuidof(ILoopbackMixFilter)) return hand(L"ILoopbackMixFilter", &f.loopbackMix);
    if (iid == __uuidof(IAMAudioInputMixer)) return hand(L"IAMAudioInputMixer", &f.mixer);
    if (iid == __uuidof(ISimpleAudioVolume)) return hand(L"ISimpleAudioVolume", &f.volume);
    return E_NOINTERFACE;
}

IPin* CStandinMixControls::MakeMixerPin(CStandinRecord& record, bool enabled)
{
    return new mix_control_faces::CMixerPin(record, enabled);
}
