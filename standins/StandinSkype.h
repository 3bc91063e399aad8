// Stand-in of Skype's client object (kind "skype") and of the chat messages its
// events carry (kind "skypemessage"). The client journals "Advise()",
// "Unadvise(cookie)" and "Attach(protocol, wait)"; a message journals
// "get_Body()" (its entry 14) and the names it is read by ("FromHandle").
//
// Script keys: "hr:<Operation>" (Advise, Unadvise, Attach fail); "pump:FromHandle"
// = "1": a message's read of its sender first runs the reading thread's queued
// messages, as a call into Skype's own process lets the caller's apartment take
// other calls while it waits.
//
// Fire("MessageStatus", [body, sender, status, shape]) raises DISPID 11 on the
// advised sink with a new message of that body and sender; the answer is the
// sink's Invoke result. Shapes: "" (message, status), "one" (the message alone),
// "text" (the body text where the message object belongs).
#pragma once

#include <objbase.h>

namespace standin {
HRESULT CreateSkype(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
