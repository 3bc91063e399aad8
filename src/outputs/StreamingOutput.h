// CCorvixStreamingOutput: an output view, the render-engine scene object that
// draws what one or more outputs encode. Outputs with equal settings share one;
// besides its references it keeps a use count of the output records that use it
// (CUsePtr). It follows the item or source it shows, so the picture follows
// their render objects.
#pragma once

#include <windows.h>

#include <cstdint>

#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItemDuplicationCB.h"
#include "sources/VideoSourceDuplicationCB.h"

// The settings of an output view; equal settings share a view.
struct CCorvixStreamingOutputSet {
    enum Kind : int32_t { kEngineObject = 0, kItem = 1, kItemSource = 2, kScene = 3 };

    CString name;          // by kind: an engine object name, an item's GUID text, a scene id
    int32_t kind = kEngineObject;
    int32_t mipmap = 0;
    int32_t noise = 0;     // nonzero: a random-noise picture instead of a source
    int32_t width = 0, height = 0;
    CString aspectMode;    // "letterbox", "smart", "crop", "pad"; anything else stretches
    uint32_t padColor = 0xFF000000;
    RECT pad{};            // pixels kept free at each edge
    int32_t biCompression = 0, biBitCount = 0, convMethod = 0, argb = 0, premul = 1;

    bool operator==(const CCorvixStreamingOutputSet& other) const;
};

class CCorvixStreamingOutput final : public IVideoItemDuplicationCB,
                                     public IVideoSourceDuplicationCB,
                                     public CUnknown,
                                     public CCorvixStreamingOutputSet {
public:
    // The object with one reference. When the GUID of its scene object id cannot
    // be made the object is still handed out and the failure returned.
    static HRESULT CreateInstance(ComPtr<CCorvixStreamingOutput>& object);

    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The item or source the view follows rebuilt its render object. Once no
    // output uses the view: RPC_E_DISCONNECTED, and nothing changes.
    STDMETHODIMP OnItemDuplicated(BSTR objectXml, IUnknown* item) override;
    HRESULT OnSourceDuplicated(const wchar_t* objectId, IUnknown* source);
    STDMETHODIMP OnSceneObjectChanged(const wchar_t* objectId, IUnknown* source) override
    {
        return OnSourceDuplicated(objectId, source);
    }

    volatile LONG m_useCount = 0;
    CString m_sceneObjectId;                  // "workspace-resize-%s-%I64u"
    CVideoPlaceConfigActivator m_sceneActivator;  // kind 3: keeps the scene active
    ComPtr<IRenderEngineObject> m_noiseBitmap;
    ComPtr<IRenderEngineObject> m_sceneObject;
    int32_t m_attached = 0;
    CString m_itemObjectXml;                  // kind 1
    CString m_sourceObjectId;                 // kind 2
    int32_t m_nativeWidth = 0, m_nativeHeight = 0;

private:
    CCorvixStreamingOutput() : CUnknown(L"streaming output", nullptr) {}
    // Rebuilds the scene text through the owner and gives it to the scene object.
    HRESULT Rebuild(class CCorvixMavrenDlg* owner);
};

// A counted pointer to an output view that also counts as one use of it. Copies
// take a reference and a use of their own.
class CUsePtr {
public:
    CUsePtr() = default;
    ~CUsePtr() { Attach(nullptr); }
    CUsePtr(const CUsePtr& other) { Attach(other.Get()); }
    CUsePtr& operator=(const CUsePtr& other)
    {
        Attach(other.Get());
        return *this;
    }

    // Lets go of the old object (one use and one reference less), then takes the
    // new one (one use and one reference more).
    void Attach(CCorvixStreamingOutput* object);
    CCorvixStreamingOutput* Get() const { return m_object.Get(); }
    CCorvixStreamingOutput* operator->() const { return m_object.Get(); }
    explicit operator bool() const { return m_object; }

private:
    ComPtr<CCorvixStreamingOutput> m_object;
};
