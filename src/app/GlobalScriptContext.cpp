#include "app/GlobalScriptContext.h"

#include <cwchar>
#include <new>
#include <utility>
#include <vector>

#include "app/ScriptPluginLoader.h"
#include "core/MD5.h"
#include "core/RandomSecret.h"
#include "platform/BStr.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "platform/Wnd.h"

CGlobalScriptContext::CGlobalScriptContext(CCorvixMavrenDlg* owner)
    : CUnknown(L"script context", nullptr), m_page(owner, owner),
      m_releases(owner ? owner->ThreadReleasesOfWindow() : ThreadReleases::OfThisThread())
{
}

HRESULT CGlobalScriptContext::CreateInstance(ComPtr<CGlobalScriptContext>& place, CCorvixMavrenDlg* owner)
{
    place = new (std::nothrow) CGlobalScriptContext(owner);
    return place ? S_OK : E_OUTOFMEMORY;
}

namespace {

template <class Function> Function PluginExport(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

ULONG STDMETHODCALLTYPE CGlobalScriptContext::NonDelegatingRelease()
{
    if (!m_releases->IsOwnerThread()) {
        // Another thread's reference (a plug-in call of the page's browser that
        // held the list while the client removed it): the last one goes on the
        // thread that made the list, whose windows and handlers the page has,
        // however long that thread takes to come to it, its page's window gone or not.
        for (LONG count = m_refCount; count > 1;) {
            const LONG seen = InterlockedCompareExchange(&m_refCount, count - 1, count);
            if (seen == count) return ULONG(count - 1);
            count = seen;
        }
        m_releases->Hand(GetNonDelegatingUnknown());
        return 1;
    }
    if (m_refCount == 1 && HandlersOnStack()) {
        ReleaseWhenUnwound(GetNonDelegatingUnknown());
        return 1;
    }
    return CUnknown::NonDelegatingRelease();
}

CGlobalScriptContext::~CGlobalScriptContext()
{
    SetDllList(L"");
    LoadScriptDlls();
}

void CGlobalScriptContext::SetLoadSettings(int32_t allowUnsigned, const wchar_t* baseFolder)
{
    ScopedLock lock(m_lock);
    m_allowUnsigned = allowUnsigned;
    m_baseFolder = baseFolder;
}

HRESULT CGlobalScriptContext::LoadScriptDlls()
{
    const CString list = GetDllList();
    CString baseFolder;
    {
        ScopedLock lock(m_lock);
        baseFolder = m_baseFolder;
    }
    ScopedLock table(m_tableLock);
    for (auto& [key, entry] : m_plugins) entry->keep = false;
    HRESULT answer = S_OK;
    int start = 0;
    for (;;) {
        const int comma = list.Find(L',', start);
        const CString piece = list.Mid(start, (comma < 0 ? list.GetLength() : comma) - start);
        const CString path = CanonicalizeDllPath(piece, baseFolder);
        CString key = path;
        key.MakeLower();
        const auto found = m_plugins.find(key);
        if (found != m_plugins.end()) {
            found->second->keep = true;
        } else {
            ScriptPluginEntry entry;
            HRESULT failure = S_OK;
            if (LoadPlugin(entry, path, &failure)) {
                entry.keep = true;
                m_plugins.emplace(key, std::make_shared<ScriptPluginEntry>(std::move(entry)));
            } else if (!piece.IsEmpty() && SUCCEEDED(answer)) {
                answer = failure;  // the first piece that did not load says why
            }
        }
        if (comma < 0) break;
        start = comma + 1;
    }
    for (auto entry = m_plugins.begin(); entry != m_plugins.end();) {
        if (entry->second->keep) {
            ++entry;
            continue;
        }
        DropPlugin(*entry->second);
        entry = m_plugins.erase(entry);
    }
    return answer;
}

bool CGlobalScriptContext::LoadPlugin(ScriptPluginEntry& entry, const wchar_t* path, HRESULT* failure)
{
    HRESULT ignored = S_OK;
    HRESULT& why = failure ? *failure : ignored;
    entry = ScriptPluginEntry();
    entry.path = path;
    PluginSignaturePolicy policy;
    {
        ScopedLock lock(m_lock);
        policy.allowUnsigned = m_allowUnsigned != 0;
    }
    policy.requireMakerSigner = m_requireSigner != 0;
    why = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (entry.path.IsEmpty()) return false;
    HMODULE module = LoadCheckedLibrary(entry.path, policy, &why);
    if (!module) return false;
    entry.init = PluginExport<CorvixScriptPluginInitFn>(module, kCorvixScriptPluginInit);
    entry.init2 = PluginExport<CorvixScriptPluginInit2Fn>(module, kCorvixScriptPluginInit2);
    entry.call = PluginExport<CorvixScriptPluginCallFn>(module, kCorvixScriptPluginCall);
    entry.destroy = PluginExport<CorvixScriptPluginDestroyFn>(module, kCorvixScriptPluginDestroy);
    const bool contract = entry.call && entry.destroy && (entry.init || entry.init2);
    if (!contract || !RegisterPluginLoad(module, entry.init, entry.init2, m_propertyBag.Get())) {
        // Not a plug-in, or one that refused to start.
        why = contract ? E_ABORT : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
        FreeLibrary(module);
        entry.module = nullptr;
        return false;
    }
    entry.module = module;
    return true;
}

void CGlobalScriptContext::UnloadPlugin(ScriptPluginEntry& entry)
{
    ReleasePluginLoad(entry.module, entry.destroy);
    FreeLibrary(entry.module);
    entry.module = nullptr;
}

void CGlobalScriptContext::DropPlugin(ScriptPluginEntry& entry)
{
    entry.dropped = true;
    if (entry.calls == 0) UnloadPlugin(entry);
}

void CGlobalScriptContext::SetGrant(const wchar_t* grant)
{
    ScopedLock lock(m_lock);
    m_grant = grant;
}

void CGlobalScriptContext::SetDllList(const wchar_t* list)
{
    ScopedLock lock(m_lock);
    m_dllList = list;
}

void CGlobalScriptContext::SetPendingDllList(const wchar_t* list)
{
    ScopedLock lock(m_lock);
    m_pendingDllList = list;
}

CString CGlobalScriptContext::TakePendingDllList()
{
    ScopedLock lock(m_lock);
    return std::exchange(m_pendingDllList, CString());
}

void CGlobalScriptContext::SetPageText(const wchar_t* text)
{
    ScopedLock lock(m_lock);
    m_pageText = text;
}

CString CGlobalScriptContext::GetGrant()
{
    ScopedLock lock(m_lock);
    return m_grant;
}

CString CGlobalScriptContext::GetDllList()
{
    ScopedLock lock(m_lock);
    return m_dllList;
}

CString CGlobalScriptContext::GetPageText()
{
    ScopedLock lock(m_lock);
    return m_pageText;
}

int CGlobalScriptContext::CallPlugins(ICorvixScriptDllContext* context, const wchar_t* name, BSTR* arguments,
                                      UINT count, BSTR* reply)
{
    // The plug-ins get the name as a text of the host's own, valid for the call.
    const BStr function(name);
    ComPtr<ICorvixScriptDllContext> held(context);
    // The list's owner may let go of it inside a call (a client ending the studio).
    const ComPtr<CGlobalScriptContext> self(this);
    ScopedLock table(m_tableLock);
    // A plug-in can change the table inside its call: the walk keeps to the plug-ins it began with.
    std::vector<std::shared_ptr<ScriptPluginEntry>> walk;
    walk.reserve(m_plugins.size());
    for (const auto& [key, entry] : m_plugins) walk.push_back(entry);
    for (const std::shared_ptr<ScriptPluginEntry>& entry : walk) {
        if (entry->dropped) continue;
        BSTR answer = nullptr;
        ++entry->calls;
        const int result = entry->call(held.Get(), function.Get(), arguments, count, &answer);
        if (--entry->calls == 0 && entry->dropped) UnloadPlugin(*entry);
        if (!result) {
            SysFreeString(answer);  // a plug-in that declines leaves no reply
            continue;
        }
        if (reply) *reply = answer;
        else SysFreeString(answer);
        return result;
    }
    return 0;
}

CString MD5HexOfText(const wchar_t* text)
{
    BYTE digest[CMD5::kDigestSize];
    ComputeMD5(text ? text : L"", (text ? wcslen(text) : 0) * sizeof(wchar_t), digest);
    CString hex;
    for (const BYTE byte : digest) hex.AppendFormat(L"%02x", unsigned(byte));
    return hex;
}

CString ComputeDllGrant(const wchar_t* identity, const wchar_t* fixedText)
{
    CString both = MD5HexOfText(identity);
    both += MD5HexOfText(fixedText);
    return MD5HexOfText(both);
}

CString ComputeDllGrant(const wchar_t* identity, const CCorvixMavrenDlg* owner)
{
    if (owner) return ComputeDllGrant(identity, owner->m_settings.m_dllGrantText.GetString());
    // Without a window a grant holds in this process only: no text known elsewhere.
    static const CString processText = [] {
        CString text;
        MakeRandomHexText(text, 32);
        return text;
    }();
    return ComputeDllGrant(identity, processText.GetString());
}

HRESULT MakeScriptDllGrant(CGlobalScriptContext& context, CString& grant)
{
    ScopedLock lock(context.m_lock);
    RETURN_HR_IF(E_UNEXPECTED, context.m_pageText.IsEmpty());
    grant = ComputeDllGrant(context.m_pageText, context.m_page.m_owner);
    return S_OK;
}

HRESULT CheckScriptDllGrant(CGlobalScriptContext& context)
{
    ScopedLock lock(context.m_lock);
    RETURN_HR_IF(E_UNEXPECTED, context.m_pageText.IsEmpty());
    return context.m_grant == ComputeDllGrant(context.m_pageText, context.m_page.m_owner) ? S_OK : S_FALSE;
}
