// The region of interest of a nested-scene source: its engine object crops the
// nested scene to the box the scene's items cover and renders it at the size the
// items that show it need.
#include "core/KRXMLParser.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/SourceObjectXml.h"
#include "sources/VideoSource.h"

bool CVideoSource::GetSceneNativeSize(SIZE& size) const
{
    float bounds[4] = {0, 0, 1, 1};
    const bool bounded = m_nestedScene && m_nestedScene->GetItemsBounds(bounds);
    const SIZE mixer = GetMixerSize();
    double extent = 0;
    bool seen = false;
    for (CVideoItem* item : m_itemList) {
        item->SyncCurrentPreset();
        extent = std::max(extent, NestedSceneItemExtent(item->GetPresetPos(), item->m_rotateCanvas,
                                                        item->m_keepAr != 0, mixer));
        seen = true;
    }
    if (!seen) return false;
    size = NestedSceneSize(bounds, extent, mixer);
    return bounded;
}

// The stored region and the scene's render size, written into the last object
// XML and sent to the engine object. The last object XML itself stays as it was.
HRESULT CVideoSource::ApplyRegionOfInterest()
{
    CKRXMLParser2 xml;
    RETURN_IF_FAILED(xml.LoadXml(m_lastObjectXml));
    SIZE size{};
    GetSceneNativeSize(size);
    RETURN_IF_FAILED(xml.CreatePath(L"roi"));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\left", m_regionOfInterest[0]));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\top", m_regionOfInterest[1]));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\right", m_regionOfInterest[2]));
    RETURN_IF_FAILED(XmlSetFloat(xml, L"roi\\bottom", m_regionOfInterest[3]));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"bitmapinfoheader\\biWidth", size.cx));
    RETURN_IF_FAILED(xml.SetAttributeInt(L"bitmapinfoheader\\biHeight", size.cy));
    CString text;
    RETURN_IF_FAILED(xml.GetXml(text));
    return m_engineObject->SetObjectXml(BStr(text), 0);
}

HRESULT CVideoSource::OnSceneChanged(CVideoPlaceConfig* scene)
{
    if (m_type != kSourceNestedScene || !scene || scene != m_nestedScene.Get() || !m_engineObject ||
        m_lastObjectXml.IsEmpty())
        return S_OK;
    return ComBoundary([&] {
        scene->GetItemsBounds(m_regionOfInterest);
        RETURN_IF_FAILED(ApplyRegionOfInterest());
        // Held: an item's transform or its scene's listeners may change what the list holds.
        std::vector<ComPtr<CVideoItem>> items(m_itemList.begin(), m_itemList.end());
        for (const ComPtr<CVideoItem>& item : items) {
            RETURN_IF_FAILED(item->UpdateTransform());
            // The scene that holds the group is redrawn too: groups inside groups
            // follow. A change of the group's scene was told as it happened, and
            // marks the scenes that hold it; a frame of an animation stores nothing.
            if (item->m_scene) item->m_scene->RedrawScene();
        }
        return S_OK;
    });
}

HRESULT CVideoSource::UpdateRegionOfInterest()
{
    if (m_type != kSourceNestedScene || !m_nestedScene || !m_engineObject || m_lastObjectXml.IsEmpty()) return S_OK;
    return ComBoundary([&] { return ApplyRegionOfInterest(); });
}
