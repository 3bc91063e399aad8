// The render engine: an outside component that composes the picture. One engine
// per process; every source creates its objects from object XML through it. The
// engine object answers IReferenceClock (the composition's clock); an engine
// object answers IVMRSurfaceAllocator9 (decoded video lands in it) and, for "cef"
// and "3ds" objects, ICefBrowser. Entry numbers count the three IUnknown entries;
// names are backslash paths.
//
// Choices where the numbering leaves the form open:
// - IRenderEngine: CreateObject is entry 25. The parameter entries follow the
//   graph builder's parameter layout (GetIntParameter 7, SetIntParameter 8,
//   SetInt64Parameter 10, GetParameter 15, SetParameter 16); Initialize sits just
//   before CreateObject (24) and SetFrameTime just after it (26). The start-up
//   code knows these as GetPropertyInt, SetPropertyInt, SetPropertyInt64,
//   GetPropertyText and SetPropertyText.
// - IRenderEngine: the pair setter takes the free entry between the integer
//   setters (9); the frame operation and the device reset take the first two
//   free entries before Initialize (21, 22).
// - CreateObject's second argument is the outside data of the object: the pixel
//   data of a "bitmap" object (top-down 32-bit rows its XML's bitmap header
//   describes), the browser (ICefBrowser*) feeding a "cef" object, otherwise null.
// - IRenderEngineObject: SetObjectXml is entry 26 (its second argument is 0). The
//   typed parameter entries follow the same layout (GetIntParameter 7,
//   SetIntParameter 8, SetUIntParameter 9, GetInt64Parameter 10,
//   SetInt64Parameter 11, GetParameter 15, SetParameter 16); GetSizeParameter and
//   SetParameterObject follow at 21 and 22, BindObject follows SetObjectXml (27).
// - IRenderEngineObject: GetSnapshot takes entry 23 and answers the last rendered
//   frame as a packed DIB (header, then bottom-up rows) in task memory.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_RenderEngine = corvix_uuid::Parse("1D1DE70E-A5D5-4F0D-B503-C5B1220A76CE");
// The third engine generation.
inline constexpr CLSID CLSID_RenderEngine3 = corvix_uuid::Parse("947725DA-7341-4824-A8F1-BAD8BE437871");

// The largest frame side the engine composes: no output or remix larger than
// this is asked of it (a larger frame would only exhaust its memory).
inline constexpr uint32_t kRenderEngineLargestSide = 16384;

struct IRenderEngineObject : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    virtual HRESULT STDMETHODCALLTYPE GetIntParameter(BSTR name, LONG* value) = 0;                 // 7
    virtual HRESULT STDMETHODCALLTYPE SetIntParameter(BSTR name, LONG value) = 0;                  // 8
    virtual HRESULT STDMETHODCALLTYPE SetUIntParameter(BSTR name, ULONG value) = 0;                // 9
    virtual HRESULT STDMETHODCALLTYPE GetInt64Parameter(BSTR name, LONGLONG* value) = 0;           // 10
    virtual HRESULT STDMETHODCALLTYPE SetInt64Parameter(BSTR name, LONGLONG value) = 0;            // 11
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    // "fx", "fy", "fu", "fv": the part of the object's texture in use, as text.
    virtual HRESULT STDMETHODCALLTYPE GetParameter(BSTR name, BSTR* value) = 0;                    // 15
    virtual HRESULT STDMETHODCALLTYPE SetParameter(BSTR name, BSTR value) = 0;                     // 16
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    CORVIX_RESERVED_SLOT(19)
    CORVIX_RESERVED_SLOT(20)
    // "NativeSize", "AspectRatio": S_OK only when the object knows the size.
    virtual HRESULT STDMETHODCALLTYPE GetSizeParameter(BSTR name, LONG* cx, LONG* cy) = 0;         // 21
    virtual HRESULT STDMETHODCALLTYPE SetParameterObject(BSTR name, IUnknown* object) = 0;         // 22
    // The caller frees the DIB with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE GetSnapshot(BITMAPINFOHEADER** dib) = 0;                     // 23
    CORVIX_RESERVED_SLOT(24)
    CORVIX_RESERVED_SLOT(25)
    virtual HRESULT STDMETHODCALLTYPE SetObjectXml(BSTR xml, LONG reserved) = 0;                   // 26
    // "audio:custom", "ActiveX:External", "Cef:Callback" ...; flags are 0.
    virtual HRESULT STDMETHODCALLTYPE BindObject(BSTR name, LONG flags, IUnknown* object) = 0;     // 27
};
CORVIX_DECLARE_UUID(IRenderEngineObject, "A969882B-05FC-4B7B-BFB7-7EEA867BF1CB")

// The control interface that engine objects hand to outside callers: an
// automation item answers it for its source, a remix remover for its remix.
inline constexpr IID IID_IRenderObjectControl = corvix_uuid::Parse("CE19786A-CC2D-46FD-8985-F50F17E278EA");

// A parameter object that an engine object takes as a whole
// (IRenderEngineObject::SetParameterObject): the game-capture surface options.
// Its setter follows the engine objects' layout (SetIntParameter 8); the entries
// before it are reserved.
inline constexpr CLSID CLSID_RenderParameterObject = corvix_uuid::Parse("E7739CED-20D0-4080-940F-CB02010A63AE");
struct IRenderParameterObject : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    CORVIX_RESERVED_SLOT(7)
    virtual HRESULT STDMETHODCALLTYPE SetIntParameter(BSTR name, LONG value) = 0;                  // 8
};
CORVIX_DECLARE_UUID(IRenderParameterObject, "BFF2E722-A665-48A0-B6AE-D3DD42477070")

struct IRenderEngine : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    virtual HRESULT STDMETHODCALLTYPE GetIntParameter(BSTR name, LONG* value) = 0;                 // 7
    virtual HRESULT STDMETHODCALLTYPE SetIntParameter(BSTR name, LONG value) = 0;                  // 8
    // A value of two integers (the eye tracker's position: x, y).
    virtual HRESULT STDMETHODCALLTYPE SetIntPairParameter(BSTR name, LONG first, LONG second) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE SetInt64Parameter(BSTR name, LONGLONG value) = 0;            // 10
    CORVIX_RESERVED_SLOT(11)
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    virtual HRESULT STDMETHODCALLTYPE GetParameter(BSTR name, BSTR* value) = 0;                    // 15
    virtual HRESULT STDMETHODCALLTYPE SetParameter(BSTR name, BSTR value) = 0;                     // 16
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    CORVIX_RESERVED_SLOT(19)
    CORVIX_RESERVED_SLOT(20)
    // Composes and presents the frame due at 'due' (reference-clock time); it may
    // be called up to 100 ms early and waits as the engine sees fit. A lost,
    // removed, hung or reset device answers the Direct3D or DXGI code for it.
    virtual HRESULT STDMETHODCALLTYPE RenderFrame(LONGLONG due) = 0;                              // 21
    // Makes the device again for the window the engine was initialised with.
    virtual HRESULT STDMETHODCALLTYPE ResetDevice(HWND window) = 0;                                // 22
    CORVIX_RESERVED_SLOT(23)
    // The window the engine draws into.
    virtual HRESULT STDMETHODCALLTYPE Initialize(HWND window) = 0;                                 // 24
    virtual HRESULT STDMETHODCALLTYPE CreateObject(BSTR xml, const void* data,
                                                   IRenderEngineObject** object) = 0;              // 25
    // The output frame time in 100-ns units.
    virtual HRESULT STDMETHODCALLTYPE SetFrameTime(LONGLONG frameTime) = 0;                        // 26
};
CORVIX_DECLARE_UUID(IRenderEngine, "2A6A1E16-2E87-464A-A1EF-ECFC9ACFEFFB")
