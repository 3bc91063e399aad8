#include "app/CorvixHostContextCef.h"

#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"

HRESULT CCorvixHostContextCef::CreateInstance(ComPtr<CCorvixHostContextCef>& context)
{
    context.Reset();
    auto* made = new (std::nothrow) CCorvixHostContextCef;
    if (!made) return E_OUTOFMEMORY;
    context = ComPtr<CCorvixHostContextCef>(made);
    return S_OK;
}

HRESULT CCorvixHostContextCef::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(ICorvixHostContext)) return GetInterface(static_cast<ICorvixHostContext*>(this), object);
    if (iid == __uuidof(ICorvixHostCallCompletion))
        return GetInterface(static_cast<ICorvixHostCallCompletion*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CCorvixHostContextCef::SetTarget(ICefBrowser* browser, std::function<bool()> showsOwnPage)
{
    ScopedLock lock(m_lock);
    m_target = browser;
    m_showsOwnPage = std::move(showsOwnPage);
}

ComPtr<ICefBrowser> CCorvixHostContextCef::Target()
{
    ScopedLock lock(m_lock);
    return m_target;
}

HRESULT CCorvixHostContextCef::Call(BSTR function, BSTR* parameters, UINT count, ICorvixScriptDllContext* callback)
{
    RETURN_HR_IF_NULL(E_POINTER, function);
    RETURN_HR_IF(E_POINTER, count && !parameters);
    const CString host = CString(L"Host") + function;
    RETURN_HR_IF(E_INVALIDARG, !IsSafeFunctionName(host));
    ComPtr<ICefBrowser> target;
    std::function<bool()> showsOwnPage;
    {
        ScopedLock lock(m_lock);
        target = m_target;
        showsOwnPage = m_showsOwnPage;
    }
    RETURN_HR_IF(E_UNEXPECTED, !target);
    // The host functions are the shell's own page's, run at full access: a site
    // the shell was led to neither runs them nor hears their arguments.
    RETURN_HR_IF(E_ACCESSDENIED, showsOwnPage && !showsOwnPage());
    return ComBoundary([&] {
        CString arguments, escaped;
        for (UINT index = 0; index < count; ++index) {
            RETURN_IF_FAILED(EscapeJsString(escaped, parameters[index]));
            arguments.AppendFormat(L",'%s'", escaped.GetString());
        }
        ScopedLock lock(m_lock);
        const int32_t id = int32_t(InterlockedIncrement(&m_lastId));
        const CString script = FormatString(
            L"try {\n\tvar ret = %s(%d%s);\n\tif (!Array.isArray(ret)) ret = [ret];\n"
            L"\twindow.external._resultHostCallback(%d, ...ret);\n} catch(err) {\n"
            L"\twindow.external._errorHostCallback(%d, err.message);\n}\n",
            host.GetString(), id, arguments.GetString(), id, id);
        m_pending.push_back(PendingCall{id, ComPtr<ICorvixScriptDllContext>(callback)});
        return target->ExecuteScript(BStr(script));
    });
}

HRESULT CCorvixHostContextCef::CompleteCall(int32_t id, const wchar_t* function, BSTR* values, UINT count)
{
    ComPtr<ICorvixScriptDllContext> callback;
    {
        ScopedLock lock(m_lock);
        auto found = m_pending.begin();
        while (found != m_pending.end() && found->id != id) ++found;
        if (found == m_pending.end()) return E_INVALIDARG;
        callback = found->callback;
        m_pending.erase(m_pending.begin(), found + 1);
    }
    RETURN_HR_IF_NULL(E_INVALIDARG, callback);
    return callback->Callback(function, values, count);
}
