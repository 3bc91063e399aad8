// CCorvixMavrenSkype: the main window's Skype client and the sink of its events.
// A received chat message in the command form can steer the studio, but only
// when its sender is on the window's list of allowed senders.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <memory>

#include "interfaces/Skype.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CCorvixMavrenDlg;

class CCorvixMavrenSkype : public IDispatch {
public:
    // Creates the Skype object, advises this sink and connects to the running
    // client; a failure leaves the object without Skype or unadvised.
    explicit CCorvixMavrenSkype(CCorvixMavrenDlg* dialog);
    // Unadvises (when advised) and releases the Skype object.
    ~CCorvixMavrenSkype();
    CCorvixMavrenSkype(const CCorvixMavrenSkype&) = delete;
    CCorvixMavrenSkype& operator=(const CCorvixMavrenSkype&) = delete;

    // Unadvises, releases Skype, deletes the client and empties the member.
    static void Destroy(std::unique_ptr<CCorvixMavrenSkype>& member);

    // The sink's identity: the events interface, IUnknown, IDispatch and the
    // interface it was advised with. The dialog owns the sink: references do not
    // keep it.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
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
    HRESULT FindEventsConnection(ComPtr<IConnectionPoint>& point);

    CCorvixMavrenDlg* m_dialog;
};

// Whether a '|'-separated list of Skype names holds the sender (exact names,
// blanks around entries ignored); an empty list holds nobody.
bool IsAllowedSkypeSender(const wchar_t* list, const wchar_t* sender);
