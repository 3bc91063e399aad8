// The script plug-in contexts of the main window: the two default contexts and
// the named contexts with their hidden pages.
#include <utility>
#include <vector>

#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

HRESULT CreateDefaultContext(ComPtr<CGlobalScriptContext>& context, CCorvixMavrenDlg* owner,
                             ICorvixScriptDllPropertyBag* bag, const wchar_t* dll, int32_t requireSigner)
{
    RETURN_IF_FAILED(CGlobalScriptContext::CreateInstance(context, owner));
    context->m_propertyBag = bag;
    context->m_requireSigner = requireSigner;
    CString list;
    list.Format(L"%s\\%s", CCorvixMavrenDlg::GetProgramFolder(), dll);
    context->SetDllList(list);
    return context->LoadScriptDlls();
}

} // namespace

void CCorvixMavrenDlg::CreateDefaultScriptContexts()
{
    ComPtr<ICorvixScriptDllPropertyBag> bag;
    {
        ScopedLock lock(m_plugins.hostLock);
        bag = m_plugins.propertyBag;
    }
    CreateDefaultContext(m_plugins.publicContext, this, bag, L"CorvixScriptPlugin.dll", 1);
    CreateDefaultContext(m_plugins.internalContext, this, bag, L"CorvixScriptPluginInternal.dll", 0);
}

HRESULT CCorvixMavrenDlg::StartScriptContextPage(CGlobalScriptContext* context)
{
    RETURN_HR_IF_NULL(E_POINTER, context);
    CControlHtmlDlg& page = context->m_page;
    if (!page.m_hWnd && m_hWnd) {
        {
            ScopedLock lock(m_plugins.contextsLock);
            context->m_params.Empty();
            for (const auto& [name, found] : m_plugins.namedContexts) {
                if (found.Get() != context) continue;
                const auto params = m_plugins.contextParams.find(name);
                if (params != m_plugins.contextParams.end()) context->m_params = params->second;
                break;
            }
        }
        CKRXMLParser parameters;
        if (!context->m_params.IsEmpty() && SUCCEEDED(parameters.Load(context->m_params, FALSE))) {
            BStr level;
            if (parameters.GetText(L"permission", level.Put(), nullptr) == S_OK && level.Get())
                page.m_accessLevel = UINT(wcstoul(level.Get(), nullptr, 10));
        }
        if (page.Create(CControlHtmlDlg::kTemplateId, this)) {
            LONG_PTR style = GetWindowLongPtrW(page.m_hWnd, GWL_STYLE);
            style = (style & ~LONG_PTR(WS_POPUP | WS_BORDER | WS_SYSMENU)) | WS_CHILD;
            SetWindowLongPtrW(page.m_hWnd, GWL_STYLE, style);
            ::SetParent(page.m_hWnd, m_hWnd);
        }
    }
    if (!page.m_hWnd) return S_OK;
    CString text = context->GetPageText();
    if (text.IsEmpty()) return S_OK;
    if (text.Left(5) == L"html:") {
        CString resolved, baseUrl, windowParams;
        OpenHtmlWindow(resolved, text.Mid(text.Find(L':') + 1), nullptr, baseUrl, windowParams, CControlHtmlDlg::kLocalBaseAddress,
                       nullptr);
        text = resolved;
    }
    page.SetPage(text);
    return page.Navigate(0);
}

void CCorvixMavrenDlg::RemoveScriptDllContext(const wchar_t* name)
{
    ComPtr<CGlobalScriptContext> removed;
    {
        ScopedLock lock(m_plugins.contextsLock);
        const auto found = m_plugins.namedContexts.find(CString(name));
        if (found == m_plugins.namedContexts.end()) return;
        removed = found->second;
        m_plugins.namedContexts.erase(found);
    }
    // Released here, outside the lock.
}

void CCorvixMavrenDlg::RunScriptInScriptContexts(const wchar_t* script)
{
    if (!script) return;
    const BStr text(script);
    // The pages' script may add or remove lists: it runs over held copies, and
    // the lists' lock is not held across it.
    std::vector<std::pair<ComPtr<CGlobalScriptContext>, ComPtr<ICefBrowser>>> pages;
    {
        ScopedLock lock(m_plugins.contextsLock);
        for (const auto& [name, context] : m_plugins.namedContexts)
            if (context->m_page.m_browser) pages.emplace_back(context, context->m_page.m_browser);
    }
    for (const auto& [context, browser] : pages) browser->ExecuteScript(text);
}
