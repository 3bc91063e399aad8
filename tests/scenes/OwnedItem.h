// Scene-item tests: a 16:9 output and an item in a scene it owns.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

// The item shows a 1920 x 1080 picture.
struct OwnedItem {
    OwnedItem()
    {
        dlg.m_settings.m_renderWidth = 1920, dlg.m_settings.m_renderHeight = 1080;
        CVideoPlaceConfig::CreateInstance(scene);
        CreateVideoItem(item);
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        scene->BindOwner(&dlg);
        item->m_source->m_type = kSourceWorkspace;
        item->m_source->m_nativeSize = {1920, 1080};
    }
    void SetPosition(std::initializer_list<float> rect) { std::copy(rect.begin(), rect.end(), item->m_position); }
    CCorvixMavrenDlg dlg;
    ComPtr<CVideoPlaceConfig> scene;
    ComPtr<CVideoItem> item;
};
