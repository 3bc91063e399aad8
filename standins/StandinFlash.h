// Stand-in of the Flash movie player inside an "activex" engine object (kind
// "flash"). It answers the player's automation members by name, journals each
// call with its arguments ("put_Movie(C:\m\a.swf)", "Play()",
// "CallFunction(<invoke .../>)", "SetReturnValue(<true/>)") and offers one
// connection point for the player's events.
//
// Script keys: "answer:ReadyState" (4 unless scripted), "answer:<request name>"
// (what CallFunction answers to that request, else "answer:CallFunction"),
// "hr:<member>" (the member fails with that HRESULT).
// Fire("FlashCall", [request]) raises the event on the advised sink (dispatch id
// 197) and answers, as result, the text last given to SetReturnValue.
#pragma once

#include <objbase.h>
#include <oaidl.h>

#include "platform/ComUuid.h"
#include "platform/Variant.h"

class CStandinRecord;

inline constexpr CLSID CLSID_StandinFlashControl = corvix_uuid::Parse("D27CDB6E-AE6D-11CF-96B8-444553540000");
// The player's event interface, offered by the player and by the control.
inline constexpr IID DIID_FlashEvents = corvix_uuid::Parse("D27CDB6D-AE6D-11CF-96B8-444553540000");

namespace standin {
HRESULT CreateFlashPlayer(IUnknown** player);
// Raises 'event' with one argument on the advised sink and answers, as result,
// the text the sink last gave to SetReturnValue (the record's "returnvalue").
HRESULT FireFlashEvent(CStandinRecord& record, IDispatch* sink, DISPID event, Variant argument, VARIANT* result);
// The movie control as an ActiveX control of its own (StandinFlashControl.cpp).
HRESULT CreateFlashControl(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
