#include "app/DuplicationCtx.h"

#include <cwchar>
#include <list>
#include <map>
#include <new>
#include <vector>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

using Options = std::map<CString, CString>;

bool Has(const Options& options, const wchar_t* key) { return options.count(key) != 0; }
int64_t Number(const Options& options, const wchar_t* key)
{
    const auto found = options.find(key);
    return found != options.end() ? _wcstoi64(found->second, nullptr, 10) : 0;
}
bool Flag(const Options& options, const wchar_t* key) { return Number(options, key) != 0; }

// A number of a "d3dhandle" value: trimmed, automatic base, signed with a leading '-'.
uint64_t HandleNumber(CString text)
{
    text.Trim();
    if (StringStartsWith(text, L"-")) return uint64_t(_wcstoi64(text, nullptr, 0));
    return _wcstoui64(text, nullptr, 0);
}

// "<render ... />" for a window whose client rectangle can be read, else empty.
CString RenderElement(const Options& options)
{
    if (!Has(options, L"hwnd")) return CString();
    const int64_t handle = Number(options, L"hwnd");
    const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
    RECT client{};
    if (!::IsWindow(window) || !::GetClientRect(window, &client)) return CString();
    const int fit = Has(options, L"fitwnd") && !Has(options, L"d3dhandle") ? int(Number(options, L"fitwnd")) : 0;
    return FormatString(L"<render left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\" hwnd=\"%I64d\" mode=\"%d\" "
                        L"fit=\"%d\" />\r\n",
                        int(client.left), int(client.top), int(client.right), int(client.bottom), handle,
                        int(Number(options, L"rendermode")), fit);
}

// What a duplicate shows besides its size and options.
struct Target {
    CString engineId;                 // the engine object the duplicate draws
    CString objectXml;                // an item's object element, built from its own XML
    ComPtr<CVideoItem> item;          // "dupvideoitem:": the item to follow
    ComPtr<CVideoSource> source;      // "dupvideosource:": the source to follow
    ComPtr<IUnknown> remixRemover;    // a remix workspace lives as long as this
};

// The target of field 0: an item, an item's source, a scene (which the sink
// then holds) or a view's workspace, as is or remixed to the duplicate's size.
HRESULT FindTarget(CCorvixMavrenDlg& main, CDuplicationCtxInternal& sink, const CString& field, bool remix,
                   uint32_t width, uint32_t height, Target& target)
{
    CString kind, rest;
    SplitAtChar(kind, rest, field, L':');
    const bool hasRest = field.Find(L':') >= 0;
    if (kind == L"dupvideoitem" || kind == L"dupvideosource") {
        ComPtr<CVideoItem> item;
        RETURN_IF_FAILED(main.ResolveItemPath(field, item));
        RETURN_HR_IF_NULL(E_INVALIDARG, item);
        if (kind == L"dupvideoitem") {
            RETURN_IF_FAILED(sink.BuildDuplicateConfiguration(item->m_objectXml, target.objectXml));
            target.item = item;
            return S_OK;
        }
        target.source = item->GetSource();
        RETURN_HR_IF_NULL(E_INVALIDARG, target.source);
        target.engineId = target.source->GetShownObjectId();
        return S_OK;
    }
    if (kind == L"dupscene") {
        // The client's text is read whole: "abc" or "2abc" names no scene.
        RETURN_HR_IF(E_INVALIDARG, !hasRest || !CVideoPlacementXML::IsSceneIdText(rest));
        ComPtr<CVideoPlaceConfig> scene;
        RETURN_IF_FAILED(main.m_scenes.GetSceneById(scene, rest, false));
        RETURN_HR_IF_NULL(E_FAIL, scene);
        sink.m_sceneHold.Set(scene.Get(), 1);
        target.engineId = scene->GetRenderId();
        return S_OK;
    }
    RETURN_HR_IF(E_INVALIDARG, kind.IsEmpty());
    const int64_t view = hasRest ? _wcstoi64(rest, nullptr, 10) : 0;
    RETURN_HR_IF(E_INVALIDARG, view < 0 || view >= int64_t(main.m_views.size()) || !main.m_views[size_t(view)]);
    const bool watermark = kind == L"dupworkspace_wm";
    if (remix)
        return main.m_views[size_t(view)]->m_video.AcquireRemix(target.remixRemover, target.engineId, width, height,
                                                                0, 0, watermark);
    target.engineId = FormatString(watermark ? L"workspace_wm-%u" : L"workspace-%u", unsigned(view));
    return S_OK;
}

} // namespace

uint64_t ParseSharedHandle(const CString& text)
{
    CString low, high;
    SplitAtChar(low, high, text, L',');
    const uint64_t lowPart = HandleNumber(low) & 0xFFFFFFFFull;
    const uint64_t highPart = text.Find(L',') >= 0 ? HandleNumber(high) & 0xFFFFFFFFull : 0;
    return (highPart << 32) | lowPart;
}

// ---- The sink ----

HRESULT CDuplicationCtxInternal::Create(ComPtr<CDuplicationCtxInternal>& place)
{
    auto* made = new (std::nothrow) CDuplicationCtxInternal;
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, made);
    place = ComPtr<CDuplicationCtxInternal>(made);
    return S_OK;
}

HRESULT CDuplicationCtxInternal::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown) return CUnknown::NonDelegatingQueryInterface(iid, object);
    if (iid == __uuidof(IVideoItemDuplicationCB))
        return GetInterface(static_cast<IVideoItemDuplicationCB*>(this), object);
    if (iid == __uuidof(IVideoSourceDuplicationCB))
        return GetInterface(static_cast<IVideoSourceDuplicationCB*>(this), object);
    if (const ComPtr<IRenderEngineObject> engineObject = EngineObject())
        return engineObject->QueryInterface(iid, object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

ComPtr<IRenderEngineObject> CDuplicationCtxInternal::EngineObject()
{
    ScopedLock lock(m_lock);
    return m_engineObject;
}

void CDuplicationCtxInternal::SetEngineObject(IRenderEngineObject* object)
{
    ComPtr<IRenderEngineObject> previous(object);  // the one replaced is released outside the lock
    ScopedLock lock(m_lock);
    m_engineObject.Swap(previous);
}

CString CDuplicationCtxInternal::BuildDuplicateObjectXml(const CString& engineId) const
{
    CString id = engineId;
    id.Replace(L"&", L"&amp;");
    return FormatString(L"\t<object id=\"%s\" pos=\"9\" color=\"4294967295\" mipmap=\"%d\">\r\n\t\t<pos x=\"0\" y=\"0\" "
                        L"cx=\"1\" cy=\"1\" />\r\n%s\t</object>\r\n",
                        id, int(m_mipmap), m_objectExtra);
}

HRESULT CDuplicationCtxInternal::BuildDuplicateConfiguration(const wchar_t* itemXml, CString& objectXml) const
{
    RETURN_HR_IF_NULL(E_POINTER, itemXml);
    CKRXMLParser2 parsed;
    RETURN_HR_IF(E_FAIL, FAILED(parsed.LoadXml(FormatString(L"<configuration>%s</configuration>", itemXml))));
    RETURN_HR_IF(E_FAIL, parsed.GetCount(L"object") == 0);
    const struct {
        const wchar_t* path;
        int value;
    } values[] = {
        {L"object 0\\pos\\x", 0}, {L"object 0\\pos\\y", 0}, {L"object 0\\pos\\cx", 1},
        {L"object 0\\pos\\cy", 1}, {L"object 0\\sizealign", 0}, {L"object 0\\mipmap", int(m_mipmap)},
    };
    for (const auto& one : values) RETURN_IF_FAILED(parsed.SetAttributeInt(one.path, one.value));
    return parsed.GetNodeXml(L"object 0", TRUE, objectXml);
}

HRESULT CDuplicationCtxInternal::BuildObjectsXml(const CString& objectXml)
{
    const ComPtr<IRenderEngineObject> engineObject = EngineObject();
    RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, engineObject);
    return engineObject->SetParameter(BStr(L"objects"), BStr(FormatString(L"<object>%s</object>", objectXml)));
}

HRESULT CDuplicationCtxInternal::BuildObjectXml(const wchar_t* itemXml)
{
    RETURN_HR_IF(RPC_E_DISCONNECTED, !EngineObject());
    RETURN_HR_IF_NULL(E_POINTER, itemXml);
    return ComBoundary([&]() -> HRESULT {
        CString objectXml;
        RETURN_IF_FAILED(BuildDuplicateConfiguration(itemXml, objectXml));
        return BuildObjectsXml(objectXml);
    });
}

HRESULT CDuplicationCtxInternal::BuildDuplicateObjectXml2(const wchar_t* engineId)
{
    RETURN_HR_IF(RPC_E_DISCONNECTED, !EngineObject());
    RETURN_HR_IF_NULL(E_POINTER, engineId);
    return ComBoundary([&] { return BuildObjectsXml(BuildDuplicateObjectXml(engineId)); });
}

// ---- The duplicate ----

HRESULT CDuplicationCtx::Create(ComPtr<CDuplicationCtx>& place)
{
    auto* made = new (std::nothrow) CDuplicationCtx;
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, made);
    place = ComPtr<CDuplicationCtx>(made);
    return CDuplicationCtxInternal::Create(made->m_sink);
}

HRESULT CDuplicationCtx::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || !m_sink) return CUnknown::NonDelegatingQueryInterface(iid, object);
    return m_sink->QueryInterface(iid, object);
}

void CDuplicationCtx::FinalRelease()
{
    if (m_sink) m_sink->SetEngineObject(nullptr);
    m_sink.Reset();
    m_owner.Reset();
}

HRESULT CreateRenderDuplicate(CCorvixMavrenDlg* mainWindow, ComPtr<CDuplicationCtx>& duplicate,
                              const wchar_t* description)
{
    duplicate.Reset();
    RETURN_HR_IF_NULL(E_UNEXPECTED, mainWindow);
    RETURN_HR_IF_NULL(E_POINTER, description);
    ComPtr<CDuplicationCtx> made;
    RETURN_IF_FAILED(CDuplicationCtx::Create(made));
    CDuplicationCtxInternal& sink = *made->m_sink;
    sink.m_mainWindow = mainWindow;
    sink.m_description = description;

    CString head, tail;
    SplitAtChar(head, tail, description, L'&');
    std::vector<CString> fields;
    SplitToVector(fields, head, L',');
    RETURN_HR_IF(E_INVALIDARG, fields.size() < 3);
    Options options;
    if (CString(description).Find(L'&') >= 0) {
        std::list<CString> pairs;
        SplitToList(pairs, tail, L'&');
        SplitPairsToMap(options, pairs, L':');
    }

    CString elements = RenderElement(options);
    if (Has(options, L"d3dhandle"))
        elements += FormatString(L"<data filename=\"targethandle:%I64d\" />\r\n",
                                 int64_t(ParseSharedHandle(options[L"d3dhandle"])));
    const bool compose = Flag(options, L"compose");
    const uint32_t argb = uint32_t(_wcstoui64(Has(options, L"argb") ? options[L"argb"].GetString() : L"0", nullptr, 10));
    const bool remix = Flag(options, L"remix");
    const bool premul = Flag(options, L"premul") && !compose;
    sink.m_mipmap = Flag(options, L"mipmap") ? 1 : 0;

    const int64_t width = _wcstoi64(fields[1], nullptr, 10), height = _wcstoi64(fields[2], nullptr, 10);
    // The engine's textures take no side above its largest.
    RETURN_HR_IF(E_INVALIDARG, width <= 0 || height <= 0 || width > kMaxDuplicateSide || height > kMaxDuplicateSide);
    const int64_t frameTime = fields.size() > 3 ? _wcstoi64(fields[3], nullptr, 10) : 0;
    const int64_t compression = fields.size() > 4 ? _wcstoi64(fields[4], nullptr, 10) : 0;

    Target target;
    RETURN_IF_FAILED(FindTarget(*mainWindow, sink, fields[0], remix, uint32_t(width), uint32_t(height), target));
    sink.m_objectExtra = premul ? L"\t\t<pixshader text=\"internal:premulalpha\" />\r\n" : L"";
    if (target.objectXml.IsEmpty()) target.objectXml = sink.BuildDuplicateObjectXml(target.engineId);

    GUID guid{};
    RETURN_IF_FAILED(::CoCreateGuid(&guid));
    CString guidText;
    FormatGuid(guidText, guid);
    guidText = guidText.Mid(1, 36);
    guidText.MakeLower();
    const CString xml = FormatString(
        L"<object id=\"dup-%s\" type=\"scene\">\r\n\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" "
        L"biCompression=\"%d\" biBitCount=\"%d\" argb=\"%u\" premul=\"%u\" />\r\n\t<params composition=\"%d\" "
        L"sceneftime=\"%I64d\" />\r\n%s%s</object>",
        guidText, int(width), int(height), int(compression), 0, argb, unsigned(premul), int(compose), frameTime,
        target.objectXml, elements);
    const ComPtr<IRenderEngine> engine = mainWindow->m_renderEngine;
    RETURN_HR_IF_NULL(E_UNEXPECTED, engine);
    ComPtr<IRenderEngineObject> engineObject;
    RETURN_IF_FAILED(engine->CreateObject(BStr(xml), nullptr, engineObject.Put()));
    sink.SetEngineObject(engineObject.Get());
    if (target.remixRemover)
        RETURN_IF_FAILED(engineObject->BindObject(BStr(L"remixremover"), 0, target.remixRemover.Get()));
    // Followers are told of the item's or source's changes from now on.
    if (target.item) RETURN_IF_FAILED(target.item->AddRenderListener(&sink));
    if (target.source) target.source->m_duplicationCallbacks.emplace_back(static_cast<IVideoSourceDuplicationCB*>(&sink));
    duplicate = made;
    return S_OK;
}
