// CVideoSource::BuildOrientationObject: what the source's items draw, the engine
// object itself or the orientation wrapper around it.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/OrientationWrapper.h"
#include "sources/VideoSource.h"

namespace {

// The wrapper object for the engine object 'objectId'; none when the engine
// object's size is unknown or a step fails.
ComPtr<IRenderEngineObject> CreateOrientationWrapper(IRenderEngine* engine, IRenderEngineObject* object,
                                                     const CString& objectId, const CString& wrapperId, int mode,
                                                     int angle)
{
    SIZE native{}, aspect{};
    if (!engine || !object || FAILED(object->GetSizeParameter(BStr(L"NativeSize"), &native.cx, &native.cy)))
        return nullptr;
    if (FAILED(object->GetSizeParameter(BStr(L"AspectRatio"), &aspect.cx, &aspect.cy))) aspect = SIZE{0, 0};
    const CString text = OrientationWrapperXml(native, aspect, mode, angle);
    if (text.IsEmpty()) return nullptr;

    CKRXMLParser2 xml;
    if (FAILED(xml.LoadXml(text)) || FAILED(xml.SetAttribute(L"id", wrapperId))) return nullptr;
    const UINT children = xml.GetCount(L"object");
    for (UINT child = 0; child < children; ++child)
        if (FAILED(xml.SetAttribute(FormatString(L"object %u\\id", child), objectId))) return nullptr;
    CString document;
    ComPtr<IRenderEngineObject> wrapper;
    if (FAILED(xml.GetXml(document)) || FAILED(engine->CreateObject(BStr(document), nullptr, wrapper.Put())))
        return nullptr;
    return wrapper;
}

} // namespace

HRESULT CVideoSource::BuildOrientationObject()
{
    ComBoundary([&] {
        m_sceneObjectId = m_objectId;
        m_sceneObject = m_engineObject;
        if (m_orEnable) {
            const CString wrapperId = FormatString(L"%s-rotate", m_objectId);
            m_sceneObject = CreateOrientationWrapper(m_renderEngine.Get(), m_engineObject.Get(), m_objectId,
                                                     wrapperId, m_orMode, m_orAngle);
            // Without a wrapper the items show nothing until the engine object
            // reports its size and the wrapper is built again.
            m_sceneObjectId = wrapperId;
        }
        return S_OK;
    });
    // A copy: a duplicate or an output told may add or remove duplicates; one
    // that went answers RPC_E_DISCONNECTED and leaves the list.
    const auto callbacks = m_duplicationCallbacks;
    for (const ComPtr<IVideoSourceDuplicationCB>& callback : callbacks) {
        if (callback->OnSceneObjectChanged(m_sceneObjectId, static_cast<IUnknown*>(this)) != RPC_E_DISCONNECTED)
            continue;
        std::erase(m_duplicationCallbacks, callback);
    }
    return S_OK;
}
