// CStandinRecord: what one stand-in object remembers for the tests (journal,
// documents, script, parameter values, bound objects) and the door to its live
// object. Records are listed process-wide (StandinRegistry.h).
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <oaidl.h>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "standins/StandinControl.h"

// What a live stand-in object offers its record.
class IStandinOwner {
public:
    virtual IUnknown* Identity() = 0;
    // Test-raised events and callbacks; E_NOTIMPL for what the kind does not know.
    virtual HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT* result) = 0;
    // Objects the owner names beyond the record's own ("node:...", "object:...").
    virtual HRESULT GetNamedObject(const CString& name, IUnknown** object) = 0;
    // A script entry changed (the render engine's clock follows "clock").
    virtual void OnScript(const CString& key) = 0;

protected:
    ~IStandinOwner() = default;
};

// A record's journal lines or documents, oldest first. In a run (no test reads
// them) only the latest are kept: the older half goes once there are more than
// 'limit' of them, or more characters than a run keeps (a scene object's line
// carries its whole document, tens of kilobytes).
class CKeptTexts {
public:
    explicit CKeptTexts(size_t limit) : m_limit(limit) {}
    void Add(const CString& text);
    void Clear();
    const std::vector<CString>& Entries() const { return m_entries; }

private:
    std::vector<CString> m_entries;
    size_t m_chars = 0;
    const size_t m_limit;
};

class CStandinRecord final : public CUnknown, public IStandinControl {
public:
    CORVIX_DECLARE_IUNKNOWN

    // A new record, listed in the registry with the kind's ScriptNext entries.
    static ComPtr<CStandinRecord> Create(const wchar_t* kind, IStandinOwner* owner);

    const CString& Kind() const { return m_kind; }
    // The owner's last reference went (it is still whole): Fire finds no owner
    // from here on, and the calls inside on other threads return first.
    void EndCalls();
    // The owner is going away: calls for it end here.
    void Detach();
    // Its owner has gone and no test will read it: a run's record (no test made
    // the registry), or one that keeps nothing. Lists of records let it go.
    bool Forgettable() const;

    void Journal(const CString& line);
    template <class... Args> void JournalFormat(const wchar_t* format, const Args&... args)
    {
        CString line;
        line.Format(format, args...);
        Journal(line);
    }
    // Keeps a document; returns its "doc#N" text for the journal.
    CString AddDocument(const wchar_t* xml);

    // The scripted value of a key, if any.
    bool Scripted(const wchar_t* key, CString& value) const;
    // The failure scripted for an operation ("hr:<operation>"), else S_OK.
    HRESULT InjectedFailure(const wchar_t* operation) const;
    // A parameter value: "answer:<path>" first, then what was last stored.
    HRESULT ReadValue(const wchar_t* path, CString& value) const;
    void StoreValue(const wchar_t* path, const CString& value);
    void StoreBound(const wchar_t* name, IUnknown* object);
    ComPtr<IUnknown> Bound(const wchar_t* name) const;

    // IStandinControl
    STDMETHODIMP GetKind(BSTR* kind) override;
    STDMETHODIMP IsAlive() override;
    STDMETHODIMP GetJournal(BSTR* lines) override;
    STDMETHODIMP ClearJournal() override;
    STDMETHODIMP GetDocumentCount(LONG* count) override;
    STDMETHODIMP GetDocument(LONG index, BSTR* xml) override;
    STDMETHODIMP GetDocumentValue(LONG index, BSTR path, BSTR* value) override;
    STDMETHODIMP Script(BSTR key, BSTR value) override;
    STDMETHODIMP FindObject(BSTR name, IUnknown** object) override;
    STDMETHODIMP Fire(BSTR what, LONG count, VARIANT* arguments, VARIANT* result) override;

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

private:
    CStandinRecord(const wchar_t* kind, IStandinOwner* owner);
    bool DocumentAt(LONG index, CString& xml) const;
    void LeaveFire();
    bool FiringBesides(DWORD thread) const;  // under m_lock: a Fire of another thread is inside

    mutable CriticalSection m_lock;
    const CString m_kind;
    IStandinOwner* m_owner;
    // Fire calls inside, by thread (under m_lock); EndCalls's thread waits until
    // none of another thread is.
    std::map<DWORD, LONG> m_firing;
    DWORD m_ending = 0;
    UniqueHandle m_noneFiring{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CKeptTexts m_journal;
    CKeptTexts m_documents;
    size_t m_documentsGiven = 0;  // numbers the documents' tags
    std::map<std::wstring, CString> m_script;
    std::map<std::wstring, CString> m_values;
    std::map<std::wstring, ComPtr<IUnknown>> m_bound;
    bool m_keepsNothing = false;  // "keep" = "none": no journal lines or documents
    std::atomic<bool> m_gone{false};  // Detach ran: read by lists of records under their own locks
};

namespace standin {
// Lets the forgettable records of a list go once it has doubled since it was
// last thinned ('thinnedAt'), so that a long run's lists stay the size of its
// live objects. Under the list's lock; 'recordOf' names an entry's record.
template <class List, class RecordOf> void ThinRecords(List& list, size_t& thinnedAt, RecordOf recordOf)
{
    constexpr size_t kFewest = 64;
    if (list.size() < kFewest || list.size() < 2 * thinnedAt) return;
    std::erase_if(list, [&](const auto& entry) { return recordOf(entry)->Forgettable(); });
    thinnedAt = list.size();
}
} // namespace standin

// The base of every stand-in object: its record (created with the object, told
// when the object goes) and the owner side with nothing to offer; stand-ins
// override what their kind knows.
class CStandinObject : public CUnknown, protected IStandinOwner {
public:
    // IStandinControl leads to the record; the rest is CUnknown's.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IStandinControl)) return m_record->NonDelegatingQueryInterface(iid, object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

protected:
    CStandinObject(const wchar_t* name, const wchar_t* kind)
        : CUnknown(name, nullptr), m_record(CStandinRecord::Create(kind, this))
    {
    }
    ~CStandinObject() override { m_record->Detach(); }
    // A test's Fire on another thread may have taken a reference just as the last
    // one went: the object stays whole until that call has returned.
    void FinalRelease() override { m_record->EndCalls(); }

    IUnknown* Identity() override { return GetNonDelegatingUnknown(); }
    HRESULT Fire(const CString&, LONG, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT GetNamedObject(const CString&, IUnknown**) override { return HRESULT_FROM_WIN32(ERROR_NOT_FOUND); }
    void OnScript(const CString&) override {}

    const ComPtr<CStandinRecord> m_record;
};

// Small helpers the stand-ins share.
namespace standin {
// Makes a stand-in object and hands out the interface asked for (the object goes
// away again when that fails).
template <class T, class... Args> HRESULT CreateAndQuery(REFIID iid, void** object, Args&&... args)
{
    T* created = new T(std::forward<Args>(args)...);
    created->NonDelegatingAddRef();
    const HRESULT hr = created->NonDelegatingQueryInterface(iid, object);
    created->NonDelegatingRelease();
    return hr;
}
// A text for the journal: the text, or "null".
CString Text(const wchar_t* text);
// A BSTR out parameter; E_POINTER for none.
HRESULT CopyOut(const CString& text, BSTR* out);
// A call argument as text or number (VariantChangeType's rules); empty or 0 when missing.
CString ArgText(LONG count, const VARIANT* arguments, LONG index);
LONG ArgLong(LONG count, const VARIANT* arguments, LONG index);
// Posts an event message whose window, number and wParam come as decimal texts
// from a document; S_FALSE when the document names no window or message.
HRESULT PostEventMessage(const CString& window, const CString& message, const CString& wParam, LPARAM lParam);
} // namespace standin

// IDispatch of a stand-in that answers a fixed list of member names by name (any
// case), with the ids 1 to n in list order; no type information.
// The type-information entries of a stand-in's dispatch interface: it has none.
template <class Interface> class CNoTypeInfo : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
};

class CNamedDispatch : public IDispatch {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    // A call's arguments in call order, as texts joined with ", ".
    static CString ArgumentsText(const DISPPARAMS* parameters);

protected:
    template <size_t N> explicit CNamedDispatch(const wchar_t* const (&members)[N]) : m_members(members), m_count(N) {}
    ~CNamedDispatch() = default;
    // The member of an id; null for none.
    const wchar_t* Member(DISPID id) const { return id >= 1 && size_t(id) <= m_count ? m_members[id - 1] : nullptr; }

private:
    const wchar_t* const* m_members;
    size_t m_count;
};

// Parameters of engines, objects and graphs: every set is journalled and kept
// unless "hr:<operation>" or "hr:<operation>:<name>" fails it; reads answer the
// script ("answer:<name>") or the last value set.
class CParameterStore {
public:
    explicit CParameterStore(CStandinRecord& record) : m_record(record) {}

    template <class T> HRESULT Set(const wchar_t* operation, BSTR name, const wchar_t* format, T value)
    {
        CString text;
        text.Format(format, value);
        m_record.JournalFormat(L"%s(%s, %s)", operation, standin::Text(name), text);
        HRESULT injected = m_record.InjectedFailure(operation);
        if (SUCCEEDED(injected)) injected = m_record.InjectedFailure(CString(operation) + L":" + standin::Text(name));
        if (FAILED(injected)) return injected;
        m_record.StoreValue(standin::Text(name), text);
        return S_OK;
    }
    HRESULT Get(const wchar_t* operation, BSTR name, CString& text);
    HRESULT GetLong(const wchar_t* operation, BSTR name, LONG* value);
    HRESULT GetInt64(const wchar_t* operation, BSTR name, LONGLONG* value);
    HRESULT GetText(const wchar_t* operation, BSTR name, BSTR* value);

private:
    CStandinRecord& m_record;
};
