// A scene item of the main window's first scene with a 1280 x 720 source whose
// engine object does nothing, its render object built once: what the benchmarks
// of item followers start from.
#pragma once

#include "NullRenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

// The main window the item benchmarks start from: a do-nothing engine and a
// 1920 x 1080 output.
inline void UseNullEngineAt1080p(CCorvixMavrenDlg& dlg)
{
    dlg.m_renderEngine.Attach(new CNullEngine);
    dlg.m_settings.m_renderWidth = 1920;
    dlg.m_settings.m_renderHeight = 1080;
}

inline ComPtr<CVideoItem> AddRenderedItem(CCorvixMavrenDlg& dlg, const GUID& id)
{
    dlg.m_scenes.EnsureSceneCount(1);
    CVideoPlaceConfig& scene = **dlg.m_scenes.m_scenes.begin();
    ComPtr<CVideoItem> item;
    CreateVideoItem(item);
    item->m_id = id;
    scene.m_items.push_back(item);
    item->BindOwnerFromSource(&scene);
    item->m_holdsSourceUse = 1;
    item->m_source->m_objectId = L"obj-video-1";
    item->m_source->m_nativeSize = {1280, 720};
    item->m_source->m_engineObject.Attach(new CNullObject);
    item->UpdateRenderObject();
    return item;
}
