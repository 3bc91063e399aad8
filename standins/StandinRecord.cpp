#include "standins/StandinRecord.h"

#include <cwchar>

#include "core/KRXMLParser.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "standins/StandinJournalFile.h"
#include "standins/StandinRegistry.h"

namespace {

bool KeepsNothing(const wchar_t* kind)
{
    CString keep;
    const auto scripted = [&](const wchar_t* scriptedKind) {
        return standin::NextScripted(scriptedKind, L"keep", keep) && keep == L"none";
    };
    return scripted(kind) || scripted(L"*");
}

// What a record keeps in a run (no test reads it): the latest lines and
// documents, and of each no more characters than this.
constexpr size_t kRunJournalLines = 2000;
constexpr size_t kRunDocuments = 50;
constexpr size_t kRunKeptChars = 256 * 1024;

} // namespace

void CKeptTexts::Add(const CString& text)
{
    m_entries.push_back(text);
    m_chars += size_t(text.GetLength());
    if ((m_entries.size() <= m_limit && m_chars <= kRunKeptChars) || standin::KeepsWholeJournals()) return;
    // The newest stays, however long.
    size_t dropped = 0;
    while (dropped + 1 < m_entries.size() && (m_entries.size() - dropped > m_limit / 2 || m_chars > kRunKeptChars / 2))
        m_chars -= size_t(m_entries[dropped++].GetLength());
    m_entries.erase(m_entries.begin(), m_entries.begin() + ptrdiff_t(dropped));
}

void CKeptTexts::Clear()
{
    m_entries.clear();
    m_chars = 0;
}

CStandinRecord::CStandinRecord(const wchar_t* kind, IStandinOwner* owner)
    : CUnknown(L"CStandinRecord", nullptr), m_kind(kind), m_owner(owner), m_journal(kRunJournalLines),
      m_documents(kRunDocuments)
{
}

ComPtr<CStandinRecord> CStandinRecord::Create(const wchar_t* kind, IStandinOwner* owner)
{
    ComPtr<CStandinRecord> record(new CStandinRecord(kind, owner));
    record->m_keepsNothing = KeepsNothing(kind);
    if (!record->m_keepsNothing) standin::AddRecord(record.Get());
    standin::ApplyNextScript(record.Get());
    return record;
}

void CStandinRecord::Detach()
{
    ScopedLock lock(m_lock);
    m_owner = nullptr;
    m_bound.clear();
    m_gone = true;
    // Only the journal file tells other processes that the object is gone.
    standin::AppendJournalFile(m_kind, L"Released()");
}

bool CStandinRecord::Forgettable() const
{
    return m_gone && (m_keepsNothing || !standin::KeepsWholeJournals());
}

void CStandinRecord::Journal(const CString& line)
{
    ScopedLock lock(m_lock);
    if (!m_keepsNothing) m_journal.Add(line);
    standin::AppendJournalFile(m_kind, line);
}

CString CStandinRecord::AddDocument(const wchar_t* xml)
{
    ScopedLock lock(m_lock);
    const CString text(xml);
    CString tag;
    tag.Format(L"doc#%d", int(m_documentsGiven++));
    standin::AppendJournalFile(m_kind, tag + L" = " + text);
    if (!m_keepsNothing) m_documents.Add(text);
    return tag;
}

bool CStandinRecord::Scripted(const wchar_t* key, CString& value) const
{
    ScopedLock lock(m_lock);
    const auto found = m_script.find(key);
    if (found == m_script.end()) return false;
    value = found->second;
    return true;
}

HRESULT CStandinRecord::InjectedFailure(const wchar_t* operation) const
{
    CString key;
    key.Format(L"hr:%s", operation);
    CString value;
    if (!Scripted(key, value)) return S_OK;
    return HRESULT(wcstoul(value, nullptr, 0));
}

HRESULT CStandinRecord::ReadValue(const wchar_t* path, CString& value) const
{
    CString key;
    key.Format(L"answer:%s", path);
    if (Scripted(key, value)) return S_OK;
    ScopedLock lock(m_lock);
    const auto found = m_values.find(path);
    if (found == m_values.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    value = found->second;
    return S_OK;
}

void CStandinRecord::StoreValue(const wchar_t* path, const CString& value)
{
    ScopedLock lock(m_lock);
    m_values[path] = value;
}

void CStandinRecord::StoreBound(const wchar_t* name, IUnknown* object)
{
    ScopedLock lock(m_lock);
    m_bound[name] = object;
}

ComPtr<IUnknown> CStandinRecord::Bound(const wchar_t* name) const
{
    ScopedLock lock(m_lock);
    const auto found = m_bound.find(name);
    return found == m_bound.end() ? ComPtr<IUnknown>() : found->second;
}

bool CStandinRecord::DocumentAt(LONG index, CString& xml) const
{
    ScopedLock lock(m_lock);
    const LONG count = LONG(m_documents.Entries().size());
    if (index < 0) index += count;
    if (index < 0 || index >= count) return false;
    xml = m_documents.Entries()[size_t(index)];
    return true;
}

STDMETHODIMP CStandinRecord::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(IStandinControl)) return GetInterface(static_cast<IStandinControl*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CStandinRecord::GetKind(BSTR* kind)
{
    return standin::CopyOut(m_kind, kind);
}

STDMETHODIMP CStandinRecord::IsAlive()
{
    ScopedLock lock(m_lock);
    return m_owner ? S_OK : S_FALSE;
}

STDMETHODIMP CStandinRecord::GetJournal(BSTR* lines)
{
    return ComBoundary([&] {
        CString text;
        {
            ScopedLock lock(m_lock);
            for (const CString& line : m_journal.Entries()) {
                if (!text.IsEmpty()) text += L'\n';
                text += line;
            }
        }
        return standin::CopyOut(text, lines);
    });
}

STDMETHODIMP CStandinRecord::ClearJournal()
{
    ScopedLock lock(m_lock);
    m_journal.Clear();
    return S_OK;
}

STDMETHODIMP CStandinRecord::GetDocumentCount(LONG* count)
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    ScopedLock lock(m_lock);
    *count = LONG(m_documents.Entries().size());
    return S_OK;
}

STDMETHODIMP CStandinRecord::GetDocument(LONG index, BSTR* xml)
{
    return ComBoundary([&] {
        CString text;
        RETURN_HR_IF(E_INVALIDARG, !DocumentAt(index, text));
        return standin::CopyOut(text, xml);
    });
}

STDMETHODIMP CStandinRecord::GetDocumentValue(LONG index, BSTR path, BSTR* value)
{
    return ComBoundary([&] {
        CString xml;
        RETURN_HR_IF(E_INVALIDARG, !DocumentAt(index, xml));
        CKRXMLParser2 document;
        RETURN_IF_FAILED(document.LoadXml(xml));
        CString text;
        const HRESULT hr = document.GetAttribute(path, text);
        RETURN_IF_FAILED(hr);
        RETURN_IF_FAILED(standin::CopyOut(text, value));
        return hr;
    });
}

STDMETHODIMP CStandinRecord::Script(BSTR key, BSTR value)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, key);
    return ComBoundary([&] {
        ScopedLock lock(m_lock);
        m_script[key] = CString(value);
        if (m_owner) m_owner->OnScript(CString(key));
        return S_OK;
    });
}

STDMETHODIMP CStandinRecord::FindObject(BSTR name, IUnknown** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    *object = nullptr;
    return ComBoundary([&] {
        const CString text(name);
        ScopedLock lock(m_lock);
        if (text == L"self") {
            RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, m_owner);
            *object = m_owner->Identity();
            (*object)->AddRef();
            return S_OK;
        }
        if (text.Left(6) == L"bound:") {
            const auto found = m_bound.find(text.Mid(6).Str());
            RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), found == m_bound.end() || !found->second);
            return found->second.CopyTo(object);
        }
        RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, m_owner);
        return m_owner->GetNamedObject(text, object);
    });
}

STDMETHODIMP CStandinRecord::Fire(BSTR what, LONG count, VARIANT* arguments, VARIANT* result)
{
    RETURN_HR_IF(E_INVALIDARG, count < 0 || (count > 0 && !arguments));
    return ComBoundary([&] {
        if (result) VariantInit(result);
        // The object holds itself for the call, as a component does while it calls
        // back; no lock is held across it, so that the program may let go of the
        // object or use it from its own thread meanwhile. The count keeps the
        // object whole should its last reference have gone just before (EndCalls).
        IStandinOwner* owner = nullptr;
        ComPtr<IUnknown> held;
        {
            ScopedLock lock(m_lock);
            RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, m_owner);
            owner = m_owner;
            held = owner->Identity();
            ++m_firing[::GetCurrentThreadId()];
        }
        struct Leaving {  // ends before 'held' lets go
            CStandinRecord& record;
            ~Leaving() { record.LeaveFire(); }
        } leaving{*this};
        return owner->Fire(CString(what), count, arguments, result);
    });
}

void CStandinRecord::LeaveFire()
{
    ScopedLock lock(m_lock);
    const auto found = m_firing.find(::GetCurrentThreadId());
    if (found != m_firing.end() && --found->second == 0) m_firing.erase(found);
    if (m_ending && !FiringBesides(m_ending)) ::SetEvent(m_noneFiring.Get());
}

bool CStandinRecord::FiringBesides(DWORD self) const
{
    for (const auto& [thread, calls] : m_firing)
        if (thread != self && calls > 0) return true;
    return false;
}

void CStandinRecord::EndCalls()
{
    {
        ScopedLock lock(m_lock);
        m_owner = nullptr;
        if (!FiringBesides(::GetCurrentThreadId())) return;
        m_ending = ::GetCurrentThreadId();
        ::ResetEvent(m_noneFiring.Get());
    }
    // The call may send to this thread meanwhile: those messages go through.
    const HANDLE none = m_noneFiring.Get();
    while (::MsgWaitForMultipleObjects(1, &none, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

HRESULT CParameterStore::Get(const wchar_t* operation, BSTR name, CString& text)
{
    m_record.JournalFormat(L"%s(%s)", operation, standin::Text(name));
    RETURN_IF_FAILED(m_record.InjectedFailure(operation));
    return m_record.ReadValue(standin::Text(name), text);
}
HRESULT CParameterStore::GetLong(const wchar_t* operation, BSTR name, LONG* value)
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    CString text;
    RETURN_IF_FAILED(Get(operation, name, text));
    *value = LONG(wcstol(text, nullptr, 10));
    return S_OK;
}
HRESULT CParameterStore::GetInt64(const wchar_t* operation, BSTR name, LONGLONG* value)
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    CString text;
    RETURN_IF_FAILED(Get(operation, name, text));
    *value = _wcstoi64(text, nullptr, 10);
    return S_OK;
}
HRESULT CParameterStore::GetText(const wchar_t* operation, BSTR name, BSTR* value)
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    *value = nullptr;
    return ComBoundary([&] {
        CString text;
        RETURN_IF_FAILED(Get(operation, name, text));
        return standin::CopyOut(text, value);
    });
}

namespace standin {

CString Text(const wchar_t* text)
{
    return text ? CString(text) : CString(L"null");
}

HRESULT CopyOut(const CString& text, BSTR* out)
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = text.AllocSysString();
    return *out ? S_OK : E_OUTOFMEMORY;
}

CString ArgText(LONG count, const VARIANT* arguments, LONG index)
{
    if (index >= count) return CString();
    return Variant(arguments[index]).ToString();
}

LONG ArgLong(LONG count, const VARIANT* arguments, LONG index)
{
    if (index >= count) return 0;
    Variant value(arguments[index]);
    return SUCCEEDED(value.ChangeType(VT_I4)) ? value.lVal : 0;
}

HRESULT PostEventMessage(const CString& window, const CString& message, const CString& wParam, LPARAM lParam)
{
    if (window.IsEmpty() || message.IsEmpty()) return S_FALSE;
    const HWND target = reinterpret_cast<HWND>(_wcstoi64(window, nullptr, 10));
    RETURN_LAST_ERROR_IF(!PostMessageW(target, UINT(wcstoul(message, nullptr, 10)),
                                       WPARAM(_wcstoui64(wParam, nullptr, 10)), lParam));
    return S_OK;
}

} // namespace standin

STDMETHODIMP CNamedDispatch::GetTypeInfoCount(UINT* count)
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = 0;
    return S_OK;
}

STDMETHODIMP CNamedDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    RETURN_HR_IF(E_POINTER, count && (!names || !ids));
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (size_t m = 0; names[i] && m < m_count; ++m)
            if (_wcsicmp(names[i], m_members[m]) == 0) ids[i] = DISPID(m + 1);
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

CString CNamedDispatch::ArgumentsText(const DISPPARAMS* parameters)
{
    const UINT count = parameters ? parameters->cArgs : 0;
    CString text;
    for (UINT i = 0; i < count; ++i) text += (i ? L", " : L"") + Variant(parameters->rgvarg[count - 1 - i]).ToString();
    return text;
}
