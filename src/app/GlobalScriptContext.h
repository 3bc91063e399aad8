// CGlobalScriptContext: one script plug-in context: the plug-in DLLs of its list,
// the grant that admits them, its own property map, the property bag the
// plug-ins get, and the hidden page that runs its script.
#pragma once

#include <map>

#include "html/ControlHtmlDlg.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CGlobalScriptContext : public IUnknown, public CUnknown {
public:
    explicit CGlobalScriptContext(CCorvixMavrenDlg* owner);
    CORVIX_DECLARE_IUNKNOWN

    // A new context in 'place', with one reference; E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CGlobalScriptContext>& place, CCorvixMavrenDlg* owner = nullptr);

    // Loads the DLLs of the list that are not loaded and unloads those no longer
    // listed. Plug-in loading joins with the plug-in host; until then no DLL loads.
    HRESULT LoadScriptDlls();
    // Offers a page's call to the loaded plug-ins in order; the first nonzero
    // answer ends the walk and is returned, with its reply text. 0 while no
    // plug-in is loaded (loading joins with the plug-in host).
    int CallPlugins(const wchar_t* name, BSTR* arguments, UINT count, BSTR* reply);
    // Each replaces one text under the context's lock.
    void SetGrant(const wchar_t* grant);
    void SetDllList(const wchar_t* list);
    void SetPageText(const wchar_t* text);
    CString GetGrant();
    CString GetDllList();
    CString GetPageText();

    CriticalSection m_lock;  // guards the texts and the property map
    ComPtr<ICorvixScriptDllPropertyBag> m_propertyBag;
    int32_t m_requireSigner = 0;  // only DLLs signed by the maker load
    CString m_params;             // the "globalscriptparams:" text the page started with
    std::map<CString, CString> m_properties;
    CControlHtmlDlg m_page;       // the hidden page

private:
    friend HRESULT MakeScriptDllGrant(CGlobalScriptContext& context, CString& grant);
    friend HRESULT CheckScriptDllGrant(CGlobalScriptContext& context);
    CString m_dllList;   // comma-separated
    CString m_grant;
    CString m_pageText;  // "html:" and a page name, or the page itself
};

// MD5 of the text's UTF-16LE units as 32 lower-case hex digits.
CString MD5HexOfText(const wchar_t* text);
// The grant of an identity: MD5HexOfText of MD5HexOfText(identity) followed by
// MD5HexOfText(fixedText).
CString ComputeDllGrant(const wchar_t* identity, const wchar_t* fixedText);
// The same with the main window's grant text (the default one without a window).
CString ComputeDllGrant(const wchar_t* identity, const CCorvixMavrenDlg* owner);
// A context's identity is its page text; one without cannot be granted
// (E_UNEXPECTED). Both read under the context's lock.
HRESULT MakeScriptDllGrant(CGlobalScriptContext& context, CString& grant);
// S_OK when the stored grant is the one computed now (exactly), else S_FALSE.
HRESULT CheckScriptDllGrant(CGlobalScriptContext& context);
