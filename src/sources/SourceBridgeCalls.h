// What the script bridges of a source's content (the page's function table, the
// movie's requests, the web-browser control's external object) do alike on the
// source: its volume, the main window's property maps, the render size and
// parameters the content sends, its own properties and the clipboard.
#pragma once

#include <windows.h>

#include "platform/String.h"

class CVideoSource;

namespace source_bridge {

// The access level of content acting on its own source.
constexpr int kContentLevel = 10;

// The volume the source plays at, under its owner lock.
LONG GetVolume(CVideoSource& source);
// A value of the main window's item-property map ("videoitemprop:") or of its
// protected map ("protectedprop:"), under that map's lock; empty when absent.
CString LookUpOwnerMap(CVideoSource& source, const CString& name, bool protectedMap);
// "<params width= height=/>": the render size, the content size, the items'
// transforms and their scenes, under the owner lock, when the source has its
// engine object. A text that does not parse is returned.
HRESULT ApplyRenderParams(CVideoSource& source, const wchar_t* xml);
// The page parameter text, kept, parsed and applied under the owner lock.
HRESULT ApplyPageParams(CVideoSource& source, const wchar_t* xml);
// The source's property at the content's level, under the owner lock.
HRESULT GetLocalProperty(CVideoSource& source, const wchar_t* name, CString& value);
HRESULT SetLocalProperty(CVideoSource& source, const wchar_t* name, const wchar_t* value);
// The text on the clipboard as Unicode text; E_UNEXPECTED without a main window.
HRESULT CopyToClipboard(CVideoSource& source, const wchar_t* text);

} // namespace source_bridge
