// Render duplicates: live copies of a view's workspace, a scene, a scene item or
// an item's source that the render engine draws at a size of the caller's choice
// into the caller's window, into a shared Direct3D texture, or both. The engine
// object lives exactly as long as the CDuplicationCtx handed out; a duplicated
// item or source tells the duplicate of its changes through the sink.
#pragma once

#include <cstdint>

#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItemDuplicationCB.h"
#include "sources/VideoSourceDuplicationCB.h"

class CCorvixMavrenDlg;

// The engine side of a duplicate: its engine object, what keeps its target
// alive, and the sink through which a duplicated item or source reports changes.
class CDuplicationCtxInternal : public IVideoItemDuplicationCB, public IVideoSourceDuplicationCB, public CUnknown {
public:
    static HRESULT Create(ComPtr<CDuplicationCtxInternal>& place);
    CORVIX_DECLARE_IUNKNOWN
    // Answers IUnknown and the two sink interfaces, then asks the engine object.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The duplicated item rebuilt its engine object XML.
    STDMETHODIMP OnItemDuplicated(BSTR objectXml, IUnknown*) override { return BuildObjectXml(objectXml); }
    // The duplicated source shows another engine object.
    STDMETHODIMP OnSceneObjectChanged(const wchar_t* objectId, IUnknown*) override
    {
        return BuildDuplicateObjectXml2(objectId);
    }
    // The object element of an item's XML becomes the duplicate's object:
    // RPC_E_DISCONNECTED once released, E_POINTER for no text.
    HRESULT BuildObjectXml(const wchar_t* itemXml);
    // The same for the engine id of a source.
    HRESULT BuildDuplicateObjectXml2(const wchar_t* engineId);
    // Sets "objects" of the engine object to the object element.
    HRESULT BuildObjectsXml(const CString& objectXml);

    // The object element of an engine id: the id (with '&' written "&amp;"),
    // the mipmap flag and the object extra.
    CString BuildDuplicateObjectXml(const CString& engineId) const;
    // The object element of an item's engine object XML: its first object, placed
    // over the whole duplicate, unaligned, with the mipmap flag. E_FAIL when the
    // text holds no object.
    HRESULT BuildDuplicateConfiguration(const wchar_t* itemXml, CString& objectXml) const;

    ComPtr<IRenderEngineObject> EngineObject();
    void SetEngineObject(IRenderEngineObject* object);

    CCorvixMavrenDlg* m_mainWindow = nullptr;  // not counted
    CString m_description;
    CVideoPlaceConfigActivator m_sceneHold;      // "dupscene:": the scene stays active and shown
    int32_t m_mipmap = 0;
    CString m_objectExtra;

private:
    CDuplicationCtxInternal() : CUnknown(L"render duplicate sink", nullptr) {}
    CriticalSection m_lock;                      // guards the engine object
    ComPtr<IRenderEngineObject> m_engineObject;  // null once the duplicate is released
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
