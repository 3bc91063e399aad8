#include "standins/StandinProcessTag.h"

#include "interfaces/ProcessTag.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"

namespace {

class CStandinProcessTag final : public CStandinObject, public IProcessTag {
public:
    CStandinProcessTag() : CStandinObject(L"CStandinProcessTag", L"processtag") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IProcessTag)) return GetInterface(static_cast<IProcessTag*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP SetTag(BSTR tag) override
    {
        m_record->JournalFormat(L"SetTag(%s)", standin::Text(tag));
        return m_record->InjectedFailure(L"SetTag");
    }
};

} // namespace

namespace standin {

HRESULT CreateProcessTag(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinProcessTag>(iid, object);
}

} // namespace standin
