// Holders of a scene. Whatever uses a scene (a view, a scene-by-id source, a
// render duplicate, a thumbnail for a moment) holds it through an activator: the
// scene is active (items started, scene-objects objects built) while any holder
// has it and shown (the scene object built) while a holder with the shown flag has it.
#pragma once

#include <cstdint>

#include "platform/ComPtr.h"
#include "platform/Unknown.h"
#include "scenes/VideoPlaceConfig.h"

class CVideoPlaceConfigActivator {
public:
    CVideoPlaceConfigActivator() = default;
    ~CVideoPlaceConfigActivator() { Reset(); }
    CVideoPlaceConfigActivator(const CVideoPlaceConfigActivator&) = delete;
    CVideoPlaceConfigActivator& operator=(const CVideoPlaceConfigActivator&) = delete;

    // Lets go of the held scene and takes 'scene'. True when this was the new
    // scene's first activation, or when no scene is taken.
    bool Set(CVideoPlaceConfig* scene, int32_t shown);
    void Reset();
    // Exchange what two holders hold; no count changes.
    void Swap(CVideoPlaceConfigActivator& other);
    // Takes the other holder's scene with 'shown' and hands it this holder's previous scene.
    void Exchange(CVideoPlaceConfigActivator& other, int32_t shown);

    CVideoPlaceConfig* GetScene() const { return m_scene.Get(); }
    int32_t IsShown() const { return m_shown; }

private:
    ComPtr<CVideoPlaceConfig> m_scene;
    int32_t m_shown = 0;
};

// One activator handed around by reference.
class CVideoPlaceConfigActivatorRef : public IUnknown, public CUnknown {
public:
    CVideoPlaceConfigActivatorRef() : CUnknown(L"scene holder", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    CVideoPlaceConfigActivator m_activator;
};
