// Scene items animating across the output in their scene's preset transition,
// each with two effects (so each runs an intermediate scene object), and one
// frame of their per-frame work: the transform, which rebuilds their texts,
// then the register update. The yardstick of the item benchmarks.
#pragma once

#include <vector>

#include "NullRenderEngine.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

constexpr int kAnimationFrames = 50;

inline std::vector<ComPtr<CVideoItem>> AddAnimatedItems(CVideoPlaceConfig& scene, int count)
{
    std::vector<ComPtr<CVideoItem>> items;
    for (int i = 0; i < count; ++i) {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        scene.m_items.push_back(item);
        item->BindOwnerFromSource(&scene);
        item->m_holdsSourceUse = 1;
        CVideoSource& source = *item->m_source;
        source.m_objectId.Format(L"obj-video-%d", i);
        source.m_nativeSize = {1280, 720};
        source.m_engineObject.Attach(new CNullObject);
        for (const wchar_t* id : {L"wave", L"tint"}) {
            CVideoItemEffectPlace effect;
            effect.m_id = id;
            effect.m_cfg = L"0,1,0,0,0";
            item->m_effects.m_effects.push_back(effect);
        }
        item->m_border = static_cast<int32_t>(0xFF000000u);
        item->m_fromState.m_position[2] = item->m_fromState.m_position[3] = 0.25f;
        item->GetPresetPos()[0] = item->GetPresetPos()[1] = 0.5f;
        item->m_transitionFlags = kTransitionPresetValues;
        item->m_transitionDuration = kAnimationFrames;
        items.push_back(item);
    }
    return items;
}

// One frame of every item's work; the frame number goes on by one and the
// first effect's settings change, as a page's slider would.
inline void RunItemFrame(const std::vector<ComPtr<CVideoItem>>& items, int& frame)
{
    static const CString cfgs[2] = {L"0,1,0,0,0", L"0,2,0,0,0"};
    ++frame;
    for (const ComPtr<CVideoItem>& item : items) {
        item->AdvanceTransition(frame % kAnimationFrames);
        item->m_effects.m_effects.front().m_cfg = cfgs[frame % 2];
        item->UpdateTransform();
        item->UpdatePostProcessRegisters();
    }
}
