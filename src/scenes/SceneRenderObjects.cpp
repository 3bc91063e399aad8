// The scene's render-engine objects: the scene object ("scene-%s", while shown)
// and the two scene-objects objects ("scene-obj-%s", "scene-objdup-%s", while
// active); and the change notification that brings them up to date.
#include <algorithm>
#include <optional>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

CString SceneIdText(const CVideoPlaceConfig& scene)
{
    CString id;
    FormatGuid(id, scene.m_id);
    return id;
}

// Sets "objects" on an existing object, or creates the object from the XML.
void UpdateOrCreate(ComPtr<IRenderEngineObject>& object, IRenderEngine* engine, const BStr& xml)
{
    if (object) object->SetParameter(BStr(L"objects"), xml);
    else if (engine) engine->CreateObject(xml, nullptr, object.Put());
}

} // namespace

CString CVideoPlaceConfig::GetRenderId() const { return FormatString(L"scene-%s", SceneIdText(*this)); }
CString CVideoPlaceConfig::GetObjectRenderId() const { return FormatString(L"scene-obj-%s", SceneIdText(*this)); }
CString CVideoPlaceConfig::GetObjectDupRenderId() const { return FormatString(L"scene-objdup-%s", SceneIdText(*this)); }

void CVideoPlaceConfig::GetItemsRenderXml(CString& xml)
{
    size_t length = 0;
    for (const ComPtr<CVideoItem>& item : m_items) length += size_t(item->m_objectXml.GetLength());
    xml.Empty();
    xml.Str().reserve(length);
    for (const ComPtr<CVideoItem>& item : m_items) xml += item->m_objectXml;
}

void CVideoPlaceConfig::BuildSceneObjectsXml()
{
    ObjectTexts& texts = m_objectTexts;
    GetItemsRenderXml(texts.items);
    const SIZE mixer = m_owner ? m_owner->m_settings.RenderSize() : SIZE{};
    texts.header.Format(L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"0\" biBitCount=\"0\" />\r\n"
                        L"\t<params composition=\"1\" msaasample=\"%d\" msaaquality=\"%d\" mlaa=\"%s\" mipmaps=\"0\" />\r\n",
                        int(mixer.cx), int(mixer.cy), m_owner ? m_owner->m_msaaSamples : 1,
                        m_owner ? m_owner->m_msaaQuality : 0, m_owner ? m_owner->m_mlaa : CString(L"0"));
    const std::wstring_view items = texts.items.View(), end = L"</object>";
    texts.scene.AssignJoined({L"<object id=\"", GetRenderId().View(), L"\" type=\"scene\">\r\n", items,
                              texts.header.View(), end});
    texts.objects.AssignJoined(
        {L"<object id=\"", GetObjectRenderId().View(), L"\" type=\"sceneobjects\">\r\n", items, end});
    texts.dup.AssignJoined(
        {L"<object id=\"", GetObjectDupRenderId().View(), L"\" type=\"sceneobjects\">\r\n", items, end});
}

void CVideoPlaceConfig::UpdateRenderObjects()
{
    if (m_activationCount > 0) {
        CreateRenderObjects();
        return;
    }
    std::optional<ScopedLock> ownerLock;
    if (m_owner) ownerLock.emplace(m_owner->m_videoThread.m_sceneLock);
    m_sceneObject.Reset();
    m_sceneObjectsObject.Reset();
    m_sceneObjectsDupObject.Reset();
    m_objectTexts = {};  // an inactive scene keeps no texts
}

void CVideoPlaceConfig::CreateRenderObjects()
{
    // The composition thread refreshes scenes too: one of them at a time builds the texts.
    std::optional<ScopedLock> ownerLock;
    if (m_owner) ownerLock.emplace(m_owner->m_videoThread.m_sceneLock);
    BuildSceneObjectsXml();
    const ObjectTexts& texts = m_objectTexts;
    ComPtr<IRenderEngine> engine;
    if (m_showCount < 1) {
        m_sceneObject.Reset();
    } else {
        BStr options;
        if (m_sceneObject && SUCCEEDED(m_sceneObject->GetParameter(BStr(L"opt"), options.Put())) &&
            options.ToString() == texts.header) {
            m_sceneObject->SetParameter(BStr(L"objects"), texts.scene);
        } else {
            // A new header (output size, anti-aliasing) needs the object configured anew.
            if (m_sceneObject) {
                m_sceneObject->SetObjectXml(texts.scene, 0);
            } else if (m_owner && (engine = m_owner->m_renderEngine)) {
                engine->CreateObject(texts.scene, nullptr, m_sceneObject.Put());
            }
            if (m_sceneObject) m_sceneObject->SetParameter(BStr(L"opt"), BStr(texts.header));
        }
    }
    if (!engine && m_owner) engine = m_owner->m_renderEngine;
    UpdateOrCreate(m_sceneObjectsObject, engine.Get(), texts.objects);
    UpdateOrCreate(m_sceneObjectsDupObject, engine.Get(), texts.dup);
}

HRESULT CVideoPlaceConfig::AddListener(ISceneEvents* listener)
{
    if (!listener) return E_POINTER;
    ScopedLock lock(m_lock);
    m_listeners.push_back(listener);
    return S_OK;
}

void CVideoPlaceConfig::RemoveListener(ISceneEvents* listener)
{
    ScopedLock lock(m_lock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CVideoPlaceConfig::NoteShowChanged() const
{
    if (m_owner) m_owner->NoteShowChange(ShowChange::OfScene(this));
}

void CVideoPlaceConfig::NotifySceneChanged()
{
    NoteShowChanged();
    RedrawScene();
}

void CVideoPlaceConfig::RedrawScene()
{
    UpdateRenderObjects();
    {
        // The composition thread's lock first, then the scene's own.
        std::optional<ScopedLock> ownerLock;
        if (m_owner) ownerLock.emplace(m_owner->m_videoThread.m_sceneLock);
        ScopedLock lock(m_lock);
        for (ISceneEvents* listener : std::vector<ISceneEvents*>(m_listeners)) listener->OnSceneChanged(this);
    }
    for (CCorvixMavrenView* view : ViewsShowingScene()) view->RebuildWorkspaceObjects();
}

std::vector<CCorvixMavrenView*> CVideoPlaceConfig::ViewsShowingScene() const
{
    std::vector<CCorvixMavrenView*> views;
    if (!m_owner) return views;
    for (const auto& view : m_owner->m_views)
        if (view && view->ShowsScene(this)) views.push_back(view.Get());
    return views;
}

bool CVideoPlaceConfig::IsShownInPrimaryView() const
{
    ComPtr<CCorvixMavrenView> primary;
    return m_owner && m_owner->GetViewByIndex(primary.Put(), 0) && primary->ShowsScene(this);
}

void CVideoPlaceConfig::ReloadItemSource(CVideoItem& item)
{
    if (item.m_holdsSourceUse) item.ReloadSource(false);
    CVideoSource* source = item.GetSource();
    if (!source || source->m_type != kSourceNestedScene || !source->m_nestedScene) return;
    const ComPtr<CVideoPlaceConfig> nested(source->m_nestedScene);
    for (const ComPtr<CVideoItem>& inner : CVideoItemList(nested->m_items)) ReloadItemSource(*inner);
}

HRESULT CVideoPlaceConfig::RestartAllItems()
{
    std::optional<ScopedLock> ownerLock;
    if (m_owner) ownerLock.emplace(m_owner->m_videoThread.m_sceneLock);
    for (const ComPtr<CVideoItem>& item : CVideoItemList(m_items)) {
        if (CVideoSource* source = item->GetSource()) {
            const ComPtr<CVideoSource> held(source);
            source->ApplyGameCaptureParams(true);
            if (source->m_type == kSourceSceneById || source->m_type == kSourceNestedScene) source->ReloadItems();
        }
        item->UpdateTransform();
    }
    return S_OK;
}
