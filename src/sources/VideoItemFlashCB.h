// CVideoItemFlashCB: the event sink of a Flash source's movie player. The movie
// talks to the studio through the player's external interface: each call arrives
// as the "FlashCall" event (dispatch id 197) with an invoke request in XML and is
// answered through the player's SetReturnValue. The source owns the sink and
// detaches it when it lets the player go.
#pragma once

#include <oaidl.h>

#include <vector>

#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/ComUuid.h"
#include "platform/Unknown.h"

class CVideoSource;

// The player's event interface (a dispinterface).
inline constexpr IID DIID_ShockwaveFlashEvents = corvix_uuid::Parse("D27CDB6D-AE6D-11CF-96B8-444553540000");

// External-interface texts: a text value ("<string>...</string>", XML-escaped;
// "<string/>" when empty) and a request with text arguments.
CString FlashStringValue(const wchar_t* text);
CString FlashInvokeRequest(const wchar_t* name, const std::vector<const wchar_t*>& texts);

class CVideoItemFlashCB : public IDispatch, public CUnknown {
public:
    static constexpr DISPID kFlashCallId = 197;

    // A new sink for 'source' in 'place' (released first); E_OUTOFMEMORY.
    static HRESULT Create(CVideoSource* source, ComPtr<CVideoItemFlashCB>& place);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The source lets the player go: later events do nothing.
    void Detach() { m_source = nullptr; }

    // One movie request; E_POINTER for none, a parse failure as it is, else S_OK.
    HRESULT OnFlashCall(BSTR request);

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    // Id 197 with the request text calls OnFlashCall; other events are not handled.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    explicit CVideoItemFlashCB(CVideoSource* source) : CUnknown(L"Flash event sink", nullptr), m_source(source) {}

    CVideoSource* m_source;  // the source holds this sink; UI thread only
};
