// Stand-ins of the filters an output binds into its graphs: the frame-rate
// converter ("framerateconv"), the encoder context ("encoderctx"), the stream-delay
// ("streamdelay") and stream-schedule ("streamschedule") filters. Each journals
// its calls and fails an operation on "hr:<Operation>"; creation fails while the
// kind's ScriptNext entry "uncreatable" is "1".
#include "standins/StandinOutputFilters.h"

#include "interfaces/GraphNodes.h"
#include "interfaces/OutputFilters.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"
#include "standins/StandinRegistry.h"

namespace {

class CStandinOutputFilter final : public CStandinObject,
                                   public IFrameRateConverter,
                                   public IEncoderContext,
                                   public IGraphNodeParameters {
public:
    explicit CStandinOutputFilter(const wchar_t* kind) : CStandinObject(L"CStandinOutputFilter", kind), m_kind(kind) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        const bool converter = m_kind == L"framerateconv", context = m_kind == L"encoderctx";
        if (iid == __uuidof(IFrameRateConverter) && converter)
            return GetInterface(static_cast<IFrameRateConverter*>(this), object);
        if (iid == __uuidof(IEncoderContext) && context) return GetInterface(static_cast<IEncoderContext*>(this), object);
        if (iid == __uuidof(IGraphNodeParameters) && !converter && !context)
            return GetInterface(static_cast<IGraphNodeParameters*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP SetEnable(LONG enable) override { return Number(L"SetEnable", enable); }
    STDMETHODIMP SetFrameTime(LONGLONG frameTime) override { return Number(L"SetFrameTime", frameTime); }
    STDMETHODIMP SetMode(LONG mode) override { return Number(L"SetMode", mode); }
    STDMETHODIMP SetModeReset(LONGLONG reset) override { return Number(L"SetModeReset", reset); }
    STDMETHODIMP SetFlags(LONG flags) override { return Number(L"SetFlags", flags); }
    STDMETHODIMP SetCodec(BSTR codec) override { return Text(L"SetCodec", codec); }
    STDMETHODIMP SetOptions(BSTR options) override { return Text(L"SetOptions", options); }
    STDMETHODIMP Reconfigure(BSTR options) override { return Text(L"Reconfigure", options); }
    // The filters are configured by text only.
    STDMETHODIMP SetIntParameter(BSTR, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetInt64Parameter(BSTR, LONGLONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetConfiguration(BSTR configuration) override { return Text(L"SetConfiguration", configuration); }

private:
    HRESULT Number(const wchar_t* operation, LONGLONG value)
    {
        m_record->JournalFormat(L"%s(%I64d)", operation, value);
        return m_record->InjectedFailure(operation);
    }
    HRESULT Text(const wchar_t* operation, BSTR text)
    {
        m_record->JournalFormat(L"%s(%s)", operation, standin::Text(text));
        return m_record->InjectedFailure(operation);
    }

    const CString m_kind;
};

} // namespace

namespace standin {
HRESULT CreateOutputFilter(const wchar_t* kind, IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    *object = nullptr;
    RETURN_IF_FAILED(CheckCreatable(kind, outer));
    return CreateAndQuery<CStandinOutputFilter>(iid, object, kind);
}
} // namespace standin
