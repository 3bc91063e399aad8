// The scene's thumbnail: the render engine draws the scene's items once into an
// object of the thumbnail's size, whose frame becomes a small JPEG in Base64.
#include <vfwmsgs.h>

#include "core/FrameImageEncoder.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoPlaceConfig.h"

namespace {

constexpr int kThumbnailWidth = 320;
constexpr int kThumbnailHeight = 180;
constexpr DWORD kFirstFrameTimeoutMs = 1100;
constexpr int kThumbnailJpegQuality = 30;

CString ThumbnailHeader(int width, int height)
{
    return FormatString(L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"0\" biBitCount=\"0\" />\r\n"
                        L"\t<params composition=\"1\" msaasample=\"1\" msaaquality=\"0\" mlaa=\"0\" mipmaps=\"0\" />\r\n",
                        width, height);
}

// The items drawn at the object's own size: no item keeps the output's pixel alignment.
HRESULT WithoutSizeAlignment(CString& xml)
{
    CKRXMLParser2 parsed;
    RETURN_IF_FAILED(parsed.LoadXml(xml));
    const UINT count = parsed.GetCount(L"object");
    for (UINT index = 0; index < count; ++index)
        RETURN_IF_FAILED(parsed.SetAttribute(FormatString(L"object %u\\sizealign", index), L"0"));
    return parsed.GetXml(xml);
}

// Waits for the object's first frame, as the engine counts them.
HRESULT WaitForFirstFrame(IRenderEngineObject& object)
{
    const DWORD start = GetTickCount();
    for (;;) {
        LONGLONG frames = 0;
        RETURN_IF_FAILED(object.GetInt64Parameter(BStr(L"stats\\frames"), &frames));
        if (frames != 0) return S_OK;
        if (GetTickCount() - start >= kFirstFrameTimeoutMs) return VFW_E_TIMEOUT;
        Sleep(10);
    }
}

struct TaskMemory {
    ~TaskMemory() { CoTaskMemFree(pointer); }
    BITMAPINFOHEADER* pointer = nullptr;
};

} // namespace

HRESULT CVideoPlaceConfig::CreateThumbnail(CString& thumbnail, int width, int height)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_owner);
    RETURN_HR_IF(E_INVALIDARG, width < 1 || height < 1);
    const ComPtr<IRenderEngine> engine = m_owner->m_renderEngine;
    RETURN_HR_IF(E_UNEXPECTED, !engine);

    GUID guid = GUID_NULL;
    CoCreateGuid(&guid);
    CString id, items;
    FormatGuid(id, guid);
    GetItemsRenderXml(items);
    CString xml = FormatString(L"<object id=\"workspace-thumbnail-%s-%I64u\" type=\"scene\">\r\n%s%s</object>", id,
                               uint64_t(NextObjectId()), items, ThumbnailHeader(width, height));
    RETURN_IF_FAILED(WithoutSizeAlignment(xml));

    // Without a view showing the scene, the engine has not prepared its items at
    // the output size: an object of that size does it for the thumbnail's time.
    ComPtr<IRenderEngineObject> resize;
    if (ViewsShowingScene().empty()) {
        const SIZE mixer = m_owner->m_settings.RenderSize();
        const CString resizeXml =
            FormatString(L"<object id=\"workspace-thumbnail-resize-%s-%I64u\" type=\"scene\">\r\n%s%s</object>", id,
                         uint64_t(NextObjectId()), items, ThumbnailHeader(int(mixer.cx), int(mixer.cy)));
        RETURN_IF_FAILED(engine->CreateObject(BStr(resizeXml), nullptr, resize.Put()));
    }
    ComPtr<IRenderEngineObject> object;
    RETURN_IF_FAILED(engine->CreateObject(BStr(xml), nullptr, object.Put()));
    RETURN_HR_IF_NULL(E_UNEXPECTED, object);
    RETURN_IF_FAILED(WaitForFirstFrame(*object));

    TaskMemory snapshot;
    RETURN_IF_FAILED(object->GetSnapshot(&snapshot.pointer));
    RETURN_HR_IF_NULL(E_UNEXPECTED, snapshot.pointer);
    CString encoded;
    RETURN_IF_FAILED(EncodeFrameAsImage(encoded, snapshot.pointer, L"jpeg", kThumbnailJpegQuality));
    thumbnail = encoded;
    return S_OK;
}

void CVideoPlaceConfig::GetThumbnail(CString& thumbnail)
{
    if (m_activationCount > 0) {
        CreateThumbnail(m_thumbnail, kThumbnailWidth, kThumbnailHeight);
    } else if (m_thumbnail.IsEmpty()) {
        CVideoPlaceConfigActivator holder;
        holder.Set(this, 0);
        CreateThumbnail(m_thumbnail, kThumbnailWidth, kThumbnailHeight);
        holder.Reset();
    }
    thumbnail = m_thumbnail;
}

HRESULT CVideoPlaceConfig::RefreshThumbnail(int onlyWhenEnabled)
{
    if (onlyWhenEnabled && !(m_owner && m_owner->m_sceneThumbnailEnable)) return S_FALSE;
    return CreateThumbnail(m_thumbnail, kThumbnailWidth, kThumbnailHeight);
}
