// Stand-in of the in-game overlay component (IHudOverlay, kind "hud") and the
// layer surfaces it makes (IHudLayer, kind "hudlayer"). Every call is journalled
// with its arguments ("Connect(abc, 0, 7, 0, 0, 0, 0, prefix)", "SetOrder(3)").
//
// Script keys: "answer:<Getter>" (component readings as "a,b": GetFramerate,
// GetOriginalResolution, GetFramerateLastUpdate; "answer:ScreenToOverlay" as
// "left,top,width,height" of the page on the screen; surfaces answer what was last
// set, or "answer:Order", "answer:Visible", "answer:Transparent",
// "answer:Position" as "a,b,c,d"), "hr:<Operation>" (the operation fails).
#pragma once

#include <objbase.h>

namespace standin {
HRESULT CreateHudOverlay(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
