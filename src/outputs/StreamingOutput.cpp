#include "outputs/StreamingOutput.h"

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

bool CCorvixStreamingOutputSet::operator==(const CCorvixStreamingOutputSet& other) const
{
    return name == other.name && kind == other.kind && mipmap == other.mipmap && noise == other.noise &&
           width == other.width && height == other.height && aspectMode == other.aspectMode &&
           padColor == other.padColor && EqualRect(&pad, &other.pad) && biCompression == other.biCompression &&
           biBitCount == other.biBitCount && convMethod == other.convMethod && argb == other.argb &&
           premul == other.premul;
}

HRESULT CCorvixStreamingOutput::CreateInstance(ComPtr<CCorvixStreamingOutput>& object)
{
    return ComBoundary([&] {
        object.Attach(new CCorvixStreamingOutput());
        object->NonDelegatingAddRef();
        GUID guid{};
        const HRESULT made = CoCreateGuid(&guid);
        object->m_sceneObjectId = FormatObjectId(L"workspace-resize-%s-%I64u", SUCCEEDED(made) ? &guid : nullptr);
        return made;
    });
}

STDMETHODIMP CCorvixStreamingOutput::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(IVideoItemDuplicationCB))
        return GetInterface(static_cast<IVideoItemDuplicationCB*>(this), object);
    if (iid == __uuidof(IVideoSourceDuplicationCB))
        return GetInterface(static_cast<IVideoSourceDuplicationCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixStreamingOutput::Rebuild(CCorvixMavrenDlg* owner)
{
    if (!owner || !m_sceneObject) return S_OK;
    CString text;
    if (SUCCEEDED(owner->BuildOutputViewSceneXml(*this, text)))
        m_sceneObject->SetParameter(BStr(L"objects"), BStr(text));
    return S_OK;
}

STDMETHODIMP CCorvixStreamingOutput::OnItemDuplicated(BSTR objectXml, IUnknown* item)
{
    if (m_useCount < 1) return RPC_E_DISCONNECTED;
    return ComBoundary([&] {
        m_itemObjectXml = objectXml ? objectXml : L"";
        CVideoItem* shown = static_cast<CVideoItem*>(item);
        SIZE size{};
        if (!shown || !shown->GetSource() || !shown->GetSource()->GetNativeSize(size, 0)) size = {};
        m_nativeWidth = size.cx;
        m_nativeHeight = size.cy;
        return shown ? Rebuild(shown->GetOwnerWindow()) : S_OK;
    });
}

HRESULT CCorvixStreamingOutput::OnSourceDuplicated(const wchar_t* objectId, IUnknown* source)
{
    if (m_useCount < 1) return RPC_E_DISCONNECTED;
    return ComBoundary([&] {
        m_sourceObjectId = objectId ? objectId : L"";
        CVideoSource* shown = static_cast<CVideoSource*>(source);
        SIZE size{};
        if (!shown || !shown->GetNativeSize(size, 0)) size = {};
        m_nativeWidth = size.cx;
        m_nativeHeight = size.cy;
        return shown ? Rebuild(shown->m_owner) : S_OK;
    });
}

void CUsePtr::Attach(CCorvixStreamingOutput* object)
{
    // The new one first: taking the object already held changes no count for good.
    if (object) InterlockedIncrement(&object->m_useCount);
    if (m_object) InterlockedDecrement(&m_object->m_useCount);
    m_object = object;
}
