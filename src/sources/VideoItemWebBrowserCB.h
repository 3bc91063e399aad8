// CVideoItemWebBrowserCB: the external object ("window.external") of a page shown
// in the web-browser control: nine of the page functions, answered at once.
// Names are matched exactly; dispatch ids 1 to 9 in table order.
#pragma once

#include <oaidl.h>

#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CVideoSource;

class CVideoItemWebBrowserCB : public IDispatch, public CUnknown {
public:
    // A new object for 'source' in 'place' (released first); E_OUTOFMEMORY.
    static HRESULT Create(CVideoSource* source, ComPtr<CVideoItemWebBrowserCB>& place);
    // The control may keep the object after its source went: from now on every
    // function answers E_UNEXPECTED.
    void Detach() { m_source = nullptr; }

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    explicit CVideoItemWebBrowserCB(CVideoSource* source)
        : CUnknown(L"web-browser control external", nullptr), m_source(source) {}

    CVideoSource* m_source;  // the source holds this object
};
