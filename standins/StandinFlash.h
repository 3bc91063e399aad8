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

namespace standin {
HRESULT CreateFlashPlayer(IUnknown** player);
} // namespace standin
