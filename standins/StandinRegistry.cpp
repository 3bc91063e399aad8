#include "standins/StandinRegistry.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

struct RegistryState {
    CriticalSection lock;
    std::vector<ComPtr<CStandinRecord>> records;
    size_t recordsThinnedAt = 0;
    std::map<std::wstring, std::map<std::wstring, CString>> nextScripts;
};

RegistryState& State()
{
    static RegistryState state;
    return state;
}

std::vector<ComPtr<CStandinRecord>> RecordsOfKind(const CString& kind)
{
    RegistryState& state = State();
    ScopedLock lock(state.lock);
    std::vector<ComPtr<CStandinRecord>> found;
    for (const auto& record : state.records)
        if (kind.IsEmpty() || record->Kind() == kind) found.push_back(record);
    return found;
}

class CStandinRegistry final : public CUnknown, public IStandinRegistry {
public:
    CStandinRegistry() : CUnknown(L"CStandinRegistry", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IStandinRegistry)) return GetInterface(static_cast<IStandinRegistry*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP GetCount(BSTR kind, LONG* count) override
    {
        RETURN_HR_IF_NULL(E_POINTER, count);
        return ComBoundary([&] {
            *count = LONG(RecordsOfKind(CString(kind)).size());
            return S_OK;
        });
    }

    STDMETHODIMP GetControl(BSTR kind, LONG index, IStandinControl** control) override
    {
        RETURN_HR_IF_NULL(E_POINTER, control);
        *control = nullptr;
        return ComBoundary([&] {
            const auto records = RecordsOfKind(CString(kind));
            const LONG count = LONG(records.size());
            if (index < 0) index += count;
            RETURN_HR_IF(E_INVALIDARG, index < 0 || index >= count);
            *control = records[size_t(index)].Get();
            (*control)->AddRef();
            return S_OK;
        });
    }

    STDMETHODIMP ScriptNext(BSTR kind, BSTR key, BSTR value) override
    {
        RETURN_HR_IF(E_INVALIDARG, !kind || !key);
        return ComBoundary([&] {
            RegistryState& state = State();
            ScopedLock lock(state.lock);
            state.nextScripts[kind][key] = CString(value);
            return S_OK;
        });
    }

    STDMETHODIMP Reset() override
    {
        std::vector<ComPtr<CStandinRecord>> dropped;
        RegistryState& state = State();
        ScopedLock lock(state.lock);
        dropped.swap(state.records);
        state.nextScripts.clear();
        return S_OK;
    }
};

} // namespace

namespace standin {

void AddRecord(CStandinRecord* record)
{
    RegistryState& state = State();
    ScopedLock lock(state.lock);
    standin::ThinRecords(state.records, state.recordsThinnedAt, [](const ComPtr<CStandinRecord>& listed) {
        return listed.Get();
    });
    state.records.emplace_back(record);
}

void ApplyNextScript(CStandinRecord* record)
{
    std::map<std::wstring, CString> entries;
    {
        RegistryState& state = State();
        ScopedLock lock(state.lock);
        const auto found = state.nextScripts.find(record->Kind().Str());
        if (found != state.nextScripts.end()) entries = found->second;
    }
    for (const auto& [key, value] : entries) {
        BStr keyText(key.c_str());
        BStr valueText(value);
        record->Script(keyText, valueText);
    }
}

bool NextScripted(const wchar_t* kind, const wchar_t* key, CString& value)
{
    RegistryState& state = State();
    ScopedLock lock(state.lock);
    const auto found = state.nextScripts.find(kind);
    if (found == state.nextScripts.end()) return false;
    const auto entry = found->second.find(key);
    if (entry == found->second.end()) return false;
    value = entry->second;
    return true;
}

HRESULT CheckCreatable(const wchar_t* kind, IUnknown* outer)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    CString uncreatable;
    RETURN_HR_IF(REGDB_E_CLASSNOTREG, NextScripted(kind, L"uncreatable", uncreatable) && uncreatable == L"1");
    return S_OK;
}

namespace {
std::atomic<bool> g_wholeJournals{false};
} // namespace

HRESULT CreateRegistry(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    g_wholeJournals = true;
    return CreateAndQuery<CStandinRegistry>(iid, object);
}

bool KeepsWholeJournals()
{
    return g_wholeJournals;
}

} // namespace standin
