// The web-browser control that an "activex" render object hosts: it records the
// addresses it is sent to, and its document's script object records the
// functions the program calls and answers what a test scripts.
#include <exdisp.h>
#include <mshtml.h>

#include <map>
#include <string>

#include "platform/HResult.h"
#include "platform/Variant.h"
#include "standins/StandinBrowser.h"
#include "standins/StandinRecord.h"

namespace {

// The page's script object: each call of a function F is journalled on the
// control's record as "Call(F, arguments...)" and answers "answer:<F>".
class CStandinScript final : public CUnknown, public CNoTypeInfo<IDispatch> {
public:
    explicit CStandinScript(CStandinRecord* record) : CUnknown(L"CStandinScript", nullptr), m_record(record) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    // Every name is a function of the page; ids follow the order of first look-up.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        RETURN_HR_IF(E_POINTER, !names || !ids);
        ScopedLock lock(m_lock);
        for (UINT i = 0; i < count; ++i) {
            const std::wstring name = names[i] ? names[i] : L"";
            auto found = m_ids.find(name);
            if (found == m_ids.end()) found = m_ids.emplace(name, DISPID(m_ids.size() + 1)).first;
            ids[i] = found->second;
        }
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        CString name;
        {
            ScopedLock lock(m_lock);
            for (const auto& [text, known] : m_ids)
                if (known == id) name = text.c_str();
        }
        RETURN_HR_IF(DISP_E_MEMBERNOTFOUND, name.IsEmpty());
        // Arguments arrive last first.
        CString line = L"Call(" + name;
        const UINT count = parameters ? parameters->cArgs : 0;
        for (UINT i = count; i > 0; --i) line += L", " + standin::ArgText(LONG(count), parameters->rgvarg, LONG(i - 1));
        m_record->Journal(line + L")");
        RETURN_IF_FAILED(m_record->InjectedFailure(name));
        CString answer;
        if (result && m_record->Scripted(L"answer:" + name, answer)) *static_cast<Variant*>(result) = Variant(answer);
        return S_OK;
    }

private:
    const ComPtr<CStandinRecord> m_record;
    CriticalSection m_lock;
    std::map<std::wstring, DISPID> m_ids;
};

// The control's document: an HTML document leading to the script object, or,
// scripted "document" = "plain", a document that is no HTML document. Its
// window (IOleWindow) is the handle the control's "documentwindow" scripts, in
// decimal; none without one.
class CStandinDocument final : public CUnknown, public IHTMLDocument, public IOleWindow {
public:
    CStandinDocument(CStandinRecord* record, bool html)
        : CUnknown(L"CStandinDocument", nullptr), m_html(html), m_record(record), m_script(new CStandinScript(record))
    {
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), object);
        if (iid == IID_IHTMLDocument && m_html) return GetInterface(static_cast<IHTMLDocument*>(this), object);
        // Asked for only on the way to its window: the first document interface
        // stands in for the second, whose own entries nobody calls.
        if (iid == IID_IHTMLDocument2 && m_html) return GetInterface(static_cast<IHTMLDocument*>(this), object);
        if (iid == IID_IOleWindow) return GetInterface(static_cast<IOleWindow*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP GetWindow(HWND* window) override
    {
        RETURN_HR_IF_NULL(E_POINTER, window);
        CString handle;
        *window = m_record->Scripted(L"documentwindow", handle)
                      ? reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoi64(handle, nullptr, 10)))
                      : nullptr;
        return *window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        RETURN_HR_IF_NULL(E_POINTER, count);
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP get_Script(IDispatch** script) override
    {
        RETURN_HR_IF_NULL(E_POINTER, script);
        return m_script->NonDelegatingQueryInterface(IID_IDispatch, reinterpret_cast<void**>(script));
    }

private:
    const bool m_html;
    const ComPtr<CStandinRecord> m_record;
    const ComPtr<CStandinScript> m_script;
};

#define STANDIN_NOT_DONE(signature) \
    STDMETHODIMP signature override { return E_NOTIMPL; }

// Of the control the program only navigates and reads the document; the rest
// answers E_NOTIMPL.
class CStandinWebControl final : public CStandinObject, public IWebBrowser2 {
public:
    CStandinWebControl() : CStandinObject(L"CStandinWebControl", L"webcontrol") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IWebBrowser2 || iid == IID_IDispatch)
            return GetInterface(static_cast<IWebBrowser2*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    // "Navigate(url)"; further arguments that are not empty add ", +arguments".
    STDMETHODIMP Navigate(BSTR url, VARIANT* flags, VARIANT* target, VARIANT* post, VARIANT* headers) override
    {
        bool further = false;
        for (const VARIANT* argument : {flags, target, post, headers})
            further |= argument && argument->vt != VT_EMPTY && argument->vt != VT_ERROR;
        m_record->JournalFormat(L"Navigate(%s%s)", standin::Text(url), further ? L", +arguments" : L"");
        return m_record->InjectedFailure(L"Navigate");
    }
    STDMETHODIMP get_Document(IDispatch** document) override
    {
        RETURN_HR_IF_NULL(E_POINTER, document);
        *document = nullptr;
        ScopedLock lock(m_lock);
        if (!m_document) {
            CString kind;
            m_document = new CStandinDocument(m_record.Get(), !m_record->Scripted(L"document", kind) || kind != L"plain");
        }
        return m_document->NonDelegatingQueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        RETURN_HR_IF_NULL(E_POINTER, count);
        *count = 0;
        return S_OK;
    }
    STANDIN_NOT_DONE(GetTypeInfo(UINT, LCID, ITypeInfo**))
    STANDIN_NOT_DONE(GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*))
    STANDIN_NOT_DONE(Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))
    STANDIN_NOT_DONE(GoBack())
    STANDIN_NOT_DONE(GoForward())
    STANDIN_NOT_DONE(GoHome())
    STANDIN_NOT_DONE(GoSearch())
    STANDIN_NOT_DONE(Refresh())
    STANDIN_NOT_DONE(Refresh2(VARIANT*))
    STANDIN_NOT_DONE(Stop())
    STANDIN_NOT_DONE(get_Application(IDispatch**))
    STANDIN_NOT_DONE(get_Parent(IDispatch**))
    STANDIN_NOT_DONE(get_Container(IDispatch**))
    STANDIN_NOT_DONE(get_TopLevelContainer(VARIANT_BOOL*))
    STANDIN_NOT_DONE(get_Type(BSTR*))
    STANDIN_NOT_DONE(get_Left(LONG*))
    STANDIN_NOT_DONE(put_Left(LONG))
    STANDIN_NOT_DONE(get_Top(LONG*))
    STANDIN_NOT_DONE(put_Top(LONG))
    STANDIN_NOT_DONE(get_Width(LONG*))
    STANDIN_NOT_DONE(put_Width(LONG))
    STANDIN_NOT_DONE(get_Height(LONG*))
    STANDIN_NOT_DONE(put_Height(LONG))
    STANDIN_NOT_DONE(get_LocationName(BSTR*))
    // The address a test scripted as "location"; empty before one is.
    STDMETHODIMP get_LocationURL(BSTR* url) override
    {
        RETURN_HR_IF_NULL(E_POINTER, url);
        CString location;
        m_record->Scripted(L"location", location);
        *url = ::SysAllocString(location);
        return *url ? S_OK : E_OUTOFMEMORY;
    }
    STANDIN_NOT_DONE(get_Busy(VARIANT_BOOL*))
    STANDIN_NOT_DONE(Quit())
    STANDIN_NOT_DONE(ClientToWindow(int*, int*))
    STANDIN_NOT_DONE(PutProperty(BSTR, VARIANT))
    STANDIN_NOT_DONE(GetProperty(BSTR, VARIANT*))
    STANDIN_NOT_DONE(get_Name(BSTR*))
    STANDIN_NOT_DONE(get_HWND(SHANDLE_PTR*))
    STANDIN_NOT_DONE(get_FullName(BSTR*))
    STANDIN_NOT_DONE(get_Path(BSTR*))
    STANDIN_NOT_DONE(get_Visible(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_Visible(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_StatusBar(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_StatusBar(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_StatusText(BSTR*))
    STANDIN_NOT_DONE(put_StatusText(BSTR))
    STANDIN_NOT_DONE(get_ToolBar(int*))
    STANDIN_NOT_DONE(put_ToolBar(int))
    STANDIN_NOT_DONE(get_MenuBar(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_MenuBar(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_FullScreen(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_FullScreen(VARIANT_BOOL))
    STANDIN_NOT_DONE(Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*))
    STANDIN_NOT_DONE(QueryStatusWB(OLECMDID, OLECMDF*))
    STANDIN_NOT_DONE(ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*))
    STANDIN_NOT_DONE(ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*))
    STANDIN_NOT_DONE(get_ReadyState(READYSTATE*))
    STANDIN_NOT_DONE(get_Offline(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_Offline(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_Silent(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_Silent(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_RegisterAsBrowser(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_RegisterAsBrowser(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_RegisterAsDropTarget(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_RegisterAsDropTarget(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_TheaterMode(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_TheaterMode(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_AddressBar(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_AddressBar(VARIANT_BOOL))
    STANDIN_NOT_DONE(get_Resizable(VARIANT_BOOL*))
    STANDIN_NOT_DONE(put_Resizable(VARIANT_BOOL))

private:
    CriticalSection m_lock;
    ComPtr<CStandinDocument> m_document;
};

#undef STANDIN_NOT_DONE

} // namespace

namespace standin {

HRESULT CreateWebControl(IWebBrowser2** control)
{
    RETURN_HR_IF_NULL(E_POINTER, control);
    return CreateAndQuery<CStandinWebControl>(IID_IWebBrowser2, reinterpret_cast<void**>(control));
}

} // namespace standin
