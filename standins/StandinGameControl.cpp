#include "standins/StandinGameControl.h"

#include "interfaces/GameSourceControl.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"

namespace {

class CStandinGameSourceControl final : public CStandinObject, public IGameSourceControl {
public:
    CStandinGameSourceControl() : CStandinObject(L"CStandinGameSourceControl", L"gamecontrol") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IGameSourceControl)) return GetInterface(static_cast<IGameSourceControl*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP Connect(ULONG processId, BSTR uniqueId, IUnknown* callback) override
    {
        m_record->JournalFormat(L"Connect(%u, %s, %s)", unsigned(processId), standin::Text(uniqueId),
                                callback ? L"callback" : L"null");
        // Kept until the next connect, as the component's threads call it back.
        m_callback = callback;
        return m_record->InjectedFailure(L"Connect");
    }
    STDMETHODIMP BeginControl(LONG reserved) override { return Number(L"BeginControl", reserved); }
    STDMETHODIMP EndControl(LONG reserved) override { return Number(L"EndControl", reserved); }
    STDMETHODIMP SetControlledWindow(ULONGLONG window) override
    {
        m_record->JournalFormat(L"SetControlledWindow(%I64u)", window);
        return m_record->InjectedFailure(L"SetControlledWindow");
    }
    STDMETHODIMP SetCursor(ULONG cursorId) override { return Number(L"SetCursor", LONG(cursorId)); }
    STDMETHODIMP SetSystemCursor(ULONG cursorId) override { return Number(L"SetSystemCursor", LONG(cursorId)); }
    STDMETHODIMP SetCursorModule(BSTR path) override
    {
        m_record->JournalFormat(L"SetCursorModule(%s)", standin::Text(path));
        return m_record->InjectedFailure(L"SetCursorModule");
    }

private:
    HRESULT GetNamedObject(const CString& name, IUnknown** object) override
    {
        if (name != L"callback" || !m_callback) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        return m_callback->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    }
    HRESULT Number(const wchar_t* operation, LONG value)
    {
        m_record->JournalFormat(L"%s(%d)", operation, int(value));
        return m_record->InjectedFailure(operation);
    }

    ComPtr<IUnknown> m_callback;
};

} // namespace

namespace standin {

HRESULT CreateGameSourceControl(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinGameSourceControl>(iid, object);
}

} // namespace standin
