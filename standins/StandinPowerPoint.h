// Stand-in of PowerPoint's automation (class {91493441-5A91-11CF-8700-00AA0060263B},
// kind "ppt"). The application and the objects it hands out (presentations,
// presentation, slide-show settings, slides, slide-show window and view) answer
// their members by name; every call goes into the application's journal as
// "<Object>.<Member>(args)", property writes as "<Object>.put_<Member>(value)".
// Running the show makes a real window inside a real frame window.
//
// Script keys: "slides" (the slide count, 5 unless scripted), "hr:<Object>.<Member>"
// (the member fails with that HRESULT), "hr:Create" (creation fails).
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_PowerPointApplication = corvix_uuid::Parse("91493441-5A91-11CF-8700-00AA0060263B");

namespace standin {
HRESULT CreatePowerPoint(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
