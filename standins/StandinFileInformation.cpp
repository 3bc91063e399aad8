#include "standins/StandinFileInformation.h"

#include "interfaces/FileInformation.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"

namespace {

class CStandinFileInformation final : public CStandinObject, public IFileInformation {
public:
    CStandinFileInformation() : CStandinObject(L"CStandinFileInformation", L"fileinfo") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IFileInformation)) return GetInterface(static_cast<IFileInformation*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP GetFileInformation(BSTR path, BSTR* information) override
    {
        m_record->JournalFormat(L"GetFileInformation(%s)", standin::Text(path));
        RETURN_HR_IF_NULL(E_POINTER, information);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetFileInformation"));
        CString text;
        if (!m_record->Scripted(L"answer", text)) text = CString(L"file:") + standin::Text(path);
        return standin::CopyOut(text, information);
    }
};

} // namespace

namespace standin {

HRESULT CreateFileInformation(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinFileInformation>(iid, object);
}

} // namespace standin
