// A source of a main window (1920 x 1080, no window of its own) shown by one item
// of the window's first scene, with a stand-in render engine as its engine.
#pragma once

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

struct SourceWorld {
    SourceWorld()
    {
        dlg.m_settings.m_renderWidth = 1920, dlg.m_settings.m_renderHeight = 1080;
        // A current system, whatever the test prefix reports.
        dlg.m_windows8 = dlg.m_windows10 = true;
        dlg.m_settings.m_scrCap.m_allowedModes = 0x1FE;
        dlg.m_scenes.EnsureSceneCount(1);
        scene = dlg.m_scenes.m_scenes.front();
        CreateVideoSource(source);
        source->m_owner = &dlg;
        source->m_objectId = L"obj-test";
        engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER);
        source->m_renderEngine = engine;
        CreateVideoItem(item);
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene.Get());
        scene->BindOwner(&dlg);
        item->AttachSource(source.Get());
    }
    ~SourceWorld()
    {
        if (source->m_nestedScene)
            for (const ComPtr<CVideoItem>& inner : source->m_nestedScene->m_items) inner->AttachSource(nullptr);
        item->AttachSource(nullptr);
    }
    SourceWorld(const SourceWorld&) = delete;
    SourceWorld& operator=(const SourceWorld&) = delete;

    // Gives the main window a window of its own (for queued calls and application
    // events) and the render engine as its engine; false when the window fails.
    bool OwnWindowAndEngine()
    {
        if (!dlg.SubclassWindow(
                CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)))
            return false;
        dlg.m_appEvents.SetWindow(dlg.m_hWnd);
        dlg.m_renderEngine = engine;
        return true;
    }
    // Makes the source the capture device 'path' and connects it as start-up does:
    // its connection starts the device graph into the main window's table of
    // shared devices and takes that entry's objects. The capture graph that runs
    // the device; null when the device did not come up.
    ComPtr<IGraphBuilderEngine> ConnectDevice(const wchar_t* path)
    {
        dlg.m_renderEngine = engine;
        source->m_type = kSourceDevice;
        source->m_item = path;
        ComPtr<IGraphBuilderEngine> capture;
        if (FAILED(source->Connect())) return capture;
        CString id;
        source->MakeObjectId(id);
        const auto entry = dlg.m_preloadedSources.find(id);
        if (entry != dlg.m_preloadedSources.end()) entry->second.m_objects[ExtSourceEntry::kCaptureGraph].As(capture);
        return capture;
    }
    // An item of the source's own (nested) scene at 'rect'.
    ComPtr<CVideoItem> AddNestedItem(std::initializer_list<float> rect)
    {
        ComPtr<CVideoItem> inner;
        CreateVideoItem(inner);
        std::copy(rect.begin(), rect.end(), inner->m_position);
        source->m_nestedScene->m_items.push_back(inner);
        inner->BindOwnerFromSource(source->m_nestedScene.Get());
        return inner;
    }
    // The record of the engine object the source holds.
    ComPtr<IStandinControl> EngineObject() const { return ControlOf(source->m_engineObject.Get()); }
    // The document the render engine was last given.
    CString LastDocument() const
    {
        BStr xml;
        if (auto render = ControlOf(engine.Get())) render->GetDocument(-1, xml.Put());
        return xml.ToString();
    }

    CCorvixMavrenDlg dlg;
    ComPtr<CVideoPlaceConfig> scene;
    ComPtr<CVideoSource> source;
    ComPtr<CVideoItem> item;
    ComPtr<IRenderEngine> engine;
};

// A value of the last document the world's engine received.
inline CString DocumentValue(const SourceWorld& world, const wchar_t* path)
{
    return StandinDocumentValue(ControlOf(world.engine.Get()).Get(), -1, path);
}
