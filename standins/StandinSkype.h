// Stand-in of Skype's client object (kind "skype") and of the chat messages its
// events carry (kind "skypemessage"). The client journals "Advise()",
// "Unadvise(cookie)" and "Attach(protocol, wait)"; a message journals
// "get_Body()" (its entry 14) and the names it is read by ("FromHandle").
//
// Script keys: "hr:<Operation>" (Advise, Unadvise, Attach fail).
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
