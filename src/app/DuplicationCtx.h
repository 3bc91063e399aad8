// Render duplicates: live copies of a view's workspace or of a scene that the
// render engine draws at a size of the caller's choice into the caller's window,
// into a shared Direct3D texture, or both. The engine object lives exactly as
// long as the CDuplicationCtx handed out.
#pragma once

#include <cstdint>

#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "scenes/SceneActivator.h"

class CCorvixMavrenDlg;

// The engine side of a duplicate: its engine object and what keeps its target alive.
class CDuplicationCtxInternal : public IUnknown, public CUnknown {
public:
    static HRESULT Create(ComPtr<CDuplicationCtxInternal>& place);
    CORVIX_DECLARE_IUNKNOWN
    // Answers IUnknown, then asks the engine object.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The object element of an engine id: the id (with '&' written "&amp;"),
    // the mipmap flag and the object extra.
    CString BuildDuplicateObjectXml(const CString& engineId) const;

    CCorvixMavrenDlg* m_mainWindow = nullptr;  // not counted
    CString m_description;
    ComPtr<IRenderEngineObject> m_engineObject;  // null once the duplicate is released
    CVideoPlaceConfigActivator m_sceneHold;      // "dupscene:": the scene stays active and shown
    int32_t m_mipmap = 0;
    CString m_objectExtra;

private:
    CDuplicationCtxInternal() : CUnknown(L"render duplicate sink", nullptr) {}
};

// The object a caller holds; releasing it removes the engine object.
class CDuplicationCtx : public IUnknown, public CUnknown {
public:
    static HRESULT Create(ComPtr<CDuplicationCtx>& place);
    CORVIX_DECLARE_IUNKNOWN
    // Answers IUnknown, then asks the sink.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    ComPtr<IUnknown> m_owner;  // the automation object that handed it out, if any
    ComPtr<CDuplicationCtxInternal> m_sink;

protected:
    void FinalRelease() override;

private:
    CDuplicationCtx() : CUnknown(L"render duplicate", nullptr) {}
};

// The largest duplicate side the engine's textures take.
inline constexpr int kMaxDuplicateSide = 16384;

// Builds a duplicate from its description: target "," width "," height
// ["," frame time ["," compression]] followed by "&key:value" options.
// E_INVALIDARG for a bad description, E_FAIL for a scene id that names no
// scene, the engine's failure when it cannot make the object.
HRESULT CreateRenderDuplicate(CCorvixMavrenDlg* mainWindow, ComPtr<CDuplicationCtx>& duplicate,
                              const wchar_t* description);
// The 64-bit shared handle of a "d3dhandle" option: the low half from the first
// number, the high half from the second (0 when absent); each number trimmed and
// read with automatic base, signed when it begins with '-'.
uint64_t ParseSharedHandle(const CString& text);
