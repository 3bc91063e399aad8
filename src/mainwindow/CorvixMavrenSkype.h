// CCorvixMavrenSkype: the main window's Skype client and the sink of its events.
// A received chat message in the command form can steer the studio, but only
// when its sender is on the window's list of allowed senders.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <atomic>

#include "interfaces/Skype.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CCorvixMavrenDlg;

class CCorvixMavrenSkype final : public IDispatch {
public:
    // Creates the Skype object, advises the new sink and connects to the running
    // client; a failure leaves the object without Skype or unadvised.
    static ComPtr<CCorvixMavrenSkype> Create(CCorvixMavrenDlg* dialog);
    CCorvixMavrenSkype(const CCorvixMavrenSkype&) = delete;
    CCorvixMavrenSkype& operator=(const CCorvixMavrenSkype&) = delete;

    // Unadvises, releases Skype, lets the dialog go and empties the member. Skype
    // may still hold the sink (inside its own call): it goes with the last reference.
    static void Destroy(ComPtr<CCorvixMavrenSkype>& member);

    // The sink's identity: the events interface, IUnknown, IDispatch and the
    // interface it was advised with. Counted: the dialog holds one reference,
    // Skype the ones it takes.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    // Calls the handler of the event with its arguments in declaration order.
    // An event without a handler: S_OK. More than 8 arguments or named ones
    // above 7: E_FAIL; fewer than the event declares: DISP_E_BADPARAMCOUNT; an
    // argument of another type (a message that is no object):
    // DISP_E_TYPEMISMATCH. The handler is not called then.
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

    // DISPID 11: a received message (status 2) whose body begins with
    // "CorvixMavren " goes to the dialog's chat command handler when its sender
    // is allowed; a refused command is logged with its sender.
    HRESULT OnMessageStatus(IUnknown* message, LONG status);

    DWORD m_cookie = kNotAdvised;
    bool m_advised = false;
    ComPtr<ISkype> m_skype;
    static constexpr DWORD kNotAdvised = 0xFEFEFEFE;

private:
    explicit CCorvixMavrenSkype(CCorvixMavrenDlg* dialog) : m_dialog(dialog) {}
    ~CCorvixMavrenSkype() = default;
    void Connect();
    // Unadvises (when advised) and releases the Skype object; no event reaches the dialog after it.
    void Disconnect();
    HRESULT FindEventsConnection(ComPtr<IConnectionPoint>& point);

    std::atomic<ULONG> m_references{0};
    CCorvixMavrenDlg* m_dialog;  // the studio's thread only; none once disconnected
};

// Whether a '|'-separated list of Skype names holds the sender (exact names,
// blanks around entries ignored); an empty list holds nobody.
bool IsAllowedSkypeSender(const wchar_t* list, const wchar_t* sender);
