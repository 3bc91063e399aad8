// Pieces of the engine-object description of a source that need no source: the
// document template, the picture surface's size limit, names and id texts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/String.h"

// The document every source object starts from (tabs and CR LF as the engine knows them).
extern const wchar_t kSourceObjectTemplate[];

// The message a source's graph posts to the main window when it has news.
constexpr UINT kSourceGraphMessage = WM_USER + 24;
// The message an engine object posts to the main window when it has news.
constexpr UINT kSourceObjectMessage = WM_USER + 25;

// The largest side of a picture surface the engine takes.
constexpr int kPictureSurfaceLimit = 4096;

// Halves a 32-bit top-down surface (four bytes a pixel) while it is wider or
// taller than 'limit': each new pixel is the average of the 2 x 2 block it covers,
// channel by channel. A side never shrinks below one pixel; a block cut short by
// such a side averages the pixels it has.
void HalveSurfaceWhileOver(std::vector<BYTE>& pixels, SIZE& size, int limit = kPictureSurfaceLimit);

// The pipe a game-capture hook serves a process's frames on; an immersive (store)
// process has its own outbound pipe.
CString GameCapturePipeName(const CString& prefix, bool immersive, DWORD processId);

// Registry text of a GUID, braces included; an empty text and E_FAIL when the
// conversion fails.
HRESULT GuidToString(const GUID& guid, CString& text);

// Writes "%.9e" and "%u" attributes by backslash path.
class CKRXMLParser2;
HRESULT XmlSetFloat(CKRXMLParser2& xml, const wchar_t* path, double value);
HRESULT XmlSetUInt(CKRXMLParser2& xml, const wchar_t* path, uint32_t value);
