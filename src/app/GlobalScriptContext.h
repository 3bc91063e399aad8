// CGlobalScriptContext: one script plug-in context: the plug-in DLLs of its list,
// the grant that admits them, its own property map, the property bag the
// plug-ins get, and the hidden page that runs its script.
#pragma once

#include <map>
#include <memory>

#include "core/ThreadReleases.h"
#include "html/ControlHtmlDlg.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

// One loaded plug-in DLL of a list: its canonical path in its own case, the
// module (one load of its own) and its exports.
struct ScriptPluginEntry {
    CString path;
    HMODULE module = nullptr;
    CorvixScriptPluginInitFn init = nullptr;
    CorvixScriptPluginInit2Fn init2 = nullptr;
    CorvixScriptPluginCallFn call = nullptr;
    CorvixScriptPluginDestroyFn destroy = nullptr;
    bool keep = false;  // only while the list changes
    // Calls into the plug-in on the stack: one that left the list while a call
    // was in its code (its callback led a client or page to change the list) is
    // unloaded once the last of them has returned.
    int calls = 0;
    bool dropped = false;
};

class CGlobalScriptContext : public IUnknown, public CUnknown {
public:
    explicit CGlobalScriptContext(CCorvixMavrenDlg* owner);
    ~CGlobalScriptContext() override;
    CORVIX_DECLARE_IUNKNOWN
    // The last reference may go inside a handler of the page's own window (a
    // client that removes the list in a call the page made): the list and its
    // page then go once the handlers on this thread's stack have returned. Let go
    // of on another thread, the last reference is handed to the owner's
    // thread (ThreadReleases), never released on the thread that let go.
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // A new context in 'place', with one reference; E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CGlobalScriptContext>& place, CCorvixMavrenDlg* owner = nullptr);

    // Makes the loaded set the list: loads the DLLs of the list that are not
    // loaded and unloads those no longer listed (order and case of the pieces do
    // not matter). Pieces that fail the check or the load are left out, and the
    // first of them (empty pieces aside) gives the answer; else S_OK.
    HRESULT LoadScriptDlls();
    // Loads one DLL into 'entry': the signature policy of the list, the four
    // exports, the process-wide initialisation. False leaves nothing loaded and
    // writes why into 'failure' when given: the loader's reason,
    // HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) for a DLL without the plug-in
    // exports, E_ABORT for a plug-in whose initialiser refused.
    bool LoadPlugin(ScriptPluginEntry& entry, const wchar_t* path, HRESULT* failure = nullptr);
    // Offers a call to the loaded plug-ins in the order of their lower-case
    // paths; the first nonzero answer ends the walk and is returned, with its
    // reply. 0 when none claims it. The table lock is held for the whole walk;
    // the list may change inside a plug-in's call (through its callback): the
    // walk goes on over the plug-ins it started with, skipping those dropped.
    int CallPlugins(ICorvixScriptDllContext* context, const wchar_t* name, BSTR* arguments, UINT count, BSTR* reply);
    // The main window's signature and folder settings, copied in on every lookup.
    void SetLoadSettings(int32_t allowUnsigned, const wchar_t* baseFolder);
    // Each replaces one text under the context's lock.
    void SetGrant(const wchar_t* grant);
    void SetDllList(const wchar_t* list);
    void SetPageText(const wchar_t* text);
    // The list a page asked to load before it was granted; taking it empties it.
    void SetPendingDllList(const wchar_t* list);
    CString TakePendingDllList();
    CString GetGrant();
    CString GetDllList();
    CString GetPageText();

    CriticalSection m_lock;  // guards the texts and the property map
    ComPtr<ICorvixScriptDllPropertyBag> m_propertyBag;
    int32_t m_requireSigner = 0;  // only DLLs signed by the maker load
    CString m_params;             // the "globalscriptparams:" text the page started with
    std::map<CString, CString> m_properties;
    CControlHtmlDlg m_page;       // the hidden page
    // The owner's thread's inbox (without an owner, the making thread's), where
    // another thread's last reference goes.
    const std::shared_ptr<ThreadReleases> m_releases;

    int32_t m_allowUnsigned = 0;  // guarded by m_lock
    CString m_baseFolder;         // guarded by m_lock; relative DLL paths are under it

private:
    friend HRESULT MakeScriptDllGrant(CGlobalScriptContext& context, CString& grant);
    friend HRESULT CheckScriptDllGrant(CGlobalScriptContext& context);
    void UnloadPlugin(ScriptPluginEntry& entry);
    // Unloads a plug-in that left the list now, or once no call is in it.
    void DropPlugin(ScriptPluginEntry& entry);

    CriticalSection m_tableLock;  // the plug-in table; taken before the module registry's lock
    std::map<CString, std::shared_ptr<ScriptPluginEntry>> m_plugins;  // by lower-case canonical path

    CString m_dllList;   // comma-separated
    CString m_pendingDllList;
    CString m_grant;
    CString m_pageText;  // "html:" and a page name, or the page itself
};

// MD5 of the text's UTF-16LE units as 32 lower-case hex digits.
CString MD5HexOfText(const wchar_t* text);
// The grant of an identity: MD5HexOfText of MD5HexOfText(identity) followed by
// MD5HexOfText(fixedText).
CString ComputeDllGrant(const wchar_t* identity, const wchar_t* fixedText);
// The same with the main window's grant text (without a window, one the
// process draws at random).
CString ComputeDllGrant(const wchar_t* identity, const CCorvixMavrenDlg* owner);
// A context's identity is its page text; one without cannot be granted
// (E_UNEXPECTED). Both read under the context's lock.
HRESULT MakeScriptDllGrant(CGlobalScriptContext& context, CString& grant);
// S_OK when the stored grant is the one computed now (exactly), else S_FALSE.
HRESULT CheckScriptDllGrant(CGlobalScriptContext& context);
