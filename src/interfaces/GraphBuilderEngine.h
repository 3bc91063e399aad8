// The graph-builder engine: an outside component that builds and runs one media
// graph (capture, file, audio, encode, write) from a "<configure>" document.
// Entry numbers count the three IUnknown entries. Paths use backslashes.
//
// Choices where the numbering leaves the form open:
// - GetSourceStreamCount gives the count through an out parameter; entry 28
//   between it and GetSourceStreamPin is GetAudioStreamCount, of the same form
//   (the numbered table leaves it out; the file graphs need it).
// - GetHandleParameter hands out a handle the engine keeps owning.
// - GetNode gives the node's IUnknown; callers query the node for what they need.
// - PropertyCall(node name, owner window, flags) asks a nested graph to show the
//   settings pages of a node.
// - Entry 34 takes the next pending graph event: its code and two parameters,
//   without waiting; it fails (E_ABORT) when none is pending. The second
//   parameter may be a node's IUnknown pointer, only ever compared, never used.
// - Entry 37 answers whether the graph has sound (1 or 0 in its out parameter);
//   only the second fallback class answers it, the others leave it E_NOTIMPL.
#pragma once

#include <objbase.h>
#include <strmif.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

// Classes that serve IGraphBuilderEngine; the first is the usual one.
inline constexpr CLSID CLSID_GraphBuilderEngine = corvix_uuid::Parse("57EEEA50-B1CA-4356-BAAC-545AB10340F4");
inline constexpr CLSID CLSID_GraphBuilderEngineFallback1 = corvix_uuid::Parse("6FBC4561-0922-4E6B-AB9D-75401EE43DD0");
inline constexpr CLSID CLSID_GraphBuilderEngineFallback2 = corvix_uuid::Parse("F9AF0098-BF8E-4402-A4A5-2D47788B9897");

struct IGraphBuilderEngine : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    virtual HRESULT STDMETHODCALLTYPE GetIntParameter(BSTR path, LONG* value) = 0;              // 7
    virtual HRESULT STDMETHODCALLTYPE SetIntParameter(BSTR path, LONG value) = 0;               // 8
    CORVIX_RESERVED_SLOT(9)
    CORVIX_RESERVED_SLOT(10)
    virtual HRESULT STDMETHODCALLTYPE GetHandleParameter(BSTR path, HANDLE* handle) = 0;        // 11
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    virtual HRESULT STDMETHODCALLTYPE GetParameter(BSTR path, BSTR* value) = 0;                 // 15
    virtual HRESULT STDMETHODCALLTYPE SetParameter(BSTR path, BSTR value) = 0;                  // 16
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    CORVIX_RESERVED_SLOT(19)
    CORVIX_RESERVED_SLOT(20)
    CORVIX_RESERVED_SLOT(21)
    CORVIX_RESERVED_SLOT(22)
    CORVIX_RESERVED_SLOT(23)
    virtual HRESULT STDMETHODCALLTYPE Configure(BSTR document) = 0;                             // 24
    virtual HRESULT STDMETHODCALLTYPE Build(BSTR document) = 0;                                 // 25
    // A null document rebuilds from the current one.
    virtual HRESULT STDMETHODCALLTYPE Rebuild(BSTR document) = 0;                               // 26
    virtual HRESULT STDMETHODCALLTYPE GetSourceStreamCount(LONG* count) = 0;                    // 27
    virtual HRESULT STDMETHODCALLTYPE GetAudioStreamCount(LONG* count) = 0;                     // 28
    virtual HRESULT STDMETHODCALLTYPE GetSourceStreamPin(LONG index, IPin** pin) = 0;           // 29
    CORVIX_RESERVED_SLOT(30)
    CORVIX_RESERVED_SLOT(31)
    virtual HRESULT STDMETHODCALLTYPE GetNode(BSTR name, IUnknown** node) = 0;                  // 32
    virtual HRESULT STDMETHODCALLTYPE BindNode(BSTR name, IUnknown* object) = 0;                // 33
    virtual HRESULT STDMETHODCALLTYPE TakeEvent(LONG* code, LONG_PTR* first, LONG_PTR* second) = 0;  // 34
    CORVIX_RESERVED_SLOT(35)
    virtual HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* duration) = 0;                      // 36
    virtual HRESULT STDMETHODCALLTYPE GetAudioAvailable(LONG* available) = 0;                   // 37
    CORVIX_RESERVED_SLOT(38)
    CORVIX_RESERVED_SLOT(39)
    CORVIX_RESERVED_SLOT(40)
    CORVIX_RESERVED_SLOT(41)
    CORVIX_RESERVED_SLOT(42)
    virtual HRESULT STDMETHODCALLTYPE PropertyCall(BSTR nodeName, HWND owner, DWORD flags) = 0; // 43
};
CORVIX_DECLARE_UUID(IGraphBuilderEngine, "02A7052F-505C-430B-9DB1-DAE057FF1835")
