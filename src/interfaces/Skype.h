// Skype's automation library as the main window uses it: the client object, its
// events dispinterface and the chat message that an event carries.
//
// Choices where the form is open: the client's entries 7 to 32 are reserved and
// entry 33 connects to the running client (protocol, wait). The chat message is
// reached through the IDispatch the event hands over, as a dual interface: its
// entries 7 to 13 are reserved and entry 14 reads the body; the sender's handle
// is read by dispatch name ("FromHandle"), which needs no entry number.
#pragma once

#include <oaidl.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_Skype = corvix_uuid::Parse("830690FC-BF2F-47A6-AC2D-330BCB402664");
inline constexpr GUID LIBID_SkypeLibrary = corvix_uuid::Parse("03282B5D-B38F-469D-849A-09B0A7F4881B");
inline constexpr IID DIID_SkypeEvents = corvix_uuid::Parse("F4F90CDD-C620-4118-945E-CAA1BBEBA435");

// The events dispinterface: DISPID 11 is the chat message status
// (VT_UNKNOWN message, VT_I4 status; status 2: received).
inline constexpr DISPID kSkypeMessageStatusDispid = 11;
inline constexpr LONG kSkypeMessageReceived = 2;

struct ISkype : public IDispatch {
    CORVIX_RESERVED_SLOT(7)
    CORVIX_RESERVED_SLOT(8)
    CORVIX_RESERVED_SLOT(9)
    CORVIX_RESERVED_SLOT(10)
    CORVIX_RESERVED_SLOT(11)
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    CORVIX_RESERVED_SLOT(15)
    CORVIX_RESERVED_SLOT(16)
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    CORVIX_RESERVED_SLOT(19)
    CORVIX_RESERVED_SLOT(20)
    CORVIX_RESERVED_SLOT(21)
    CORVIX_RESERVED_SLOT(22)
    CORVIX_RESERVED_SLOT(23)
    CORVIX_RESERVED_SLOT(24)
    CORVIX_RESERVED_SLOT(25)
    CORVIX_RESERVED_SLOT(26)
    CORVIX_RESERVED_SLOT(27)
    CORVIX_RESERVED_SLOT(28)
    CORVIX_RESERVED_SLOT(29)
    CORVIX_RESERVED_SLOT(30)
    CORVIX_RESERVED_SLOT(31)
    CORVIX_RESERVED_SLOT(32)
    virtual HRESULT STDMETHODCALLTYPE Attach(LONG protocol, VARIANT_BOOL wait) = 0;  // 33
};
CORVIX_DECLARE_UUID(ISkype, "B1878BFE-53D3-402E-8C86-190B19AF70D5")

struct ISkypeChatMessage : public IDispatch {
    CORVIX_RESERVED_SLOT(7)
    CORVIX_RESERVED_SLOT(8)
    CORVIX_RESERVED_SLOT(9)
    CORVIX_RESERVED_SLOT(10)
    CORVIX_RESERVED_SLOT(11)
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    virtual HRESULT STDMETHODCALLTYPE get_Body(BSTR* body) = 0;  // 14
};
