#include "sources/VideoSource.h"

#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>

#include "app/CorvixScriptDllCtx.h"
#include "app/GlobalScriptContext.h"
#include "core/Base64Codec.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "html/AsyncDownloader.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/ConnectionSeams.h"
#include "sources/PictureProbe.h"

namespace {

bool IsPositive(const SIZE& size) { return size.cx > 0 && size.cy > 0; }

bool ObjectSize(IRenderEngineObject* object, const wchar_t* name, SIZE& size)
{
    LONG cx = 0, cy = 0;
    if (FAILED(object->GetSizeParameter(BStr(name), &cx, &cy))) return false;
    const SIZE found{cx, cy};
    if (!IsPositive(found)) return false;
    size = found;
    return true;
}

// The graph reports sizes as text: two numbers, "cx,cy" (any separator).
bool GraphSize(IGraphBuilderEngine* graph, const wchar_t* path, SIZE& size)
{
    BStr text;
    if (FAILED(graph->GetParameter(BStr(path), text.Put())) || !text.Get()) return false;
    wchar_t* end = nullptr;
    const long cx = std::wcstol(text.Get(), &end, 10);
    if (end == text.Get() || !*end) return false;
    const long cy = std::wcstol(end + 1, nullptr, 10);
    const SIZE found{cx, cy};
    if (!IsPositive(found)) return false;
    size = found;
    return true;
}

// Size, then (when asked) the aspect in its place; true when a size was found.
template <class Source, class Read>
bool EngineSize(Source* source, const wchar_t* sizeName, const wchar_t* aspectName, int aspectMode, SIZE& size,
                Read read)
{
    if (!source || !read(source, sizeName, size)) return false;
    if (aspectMode) read(source, aspectName, size);
    return true;
}

bool HasWebPrefix(const CString& text)
{
    return StringStartsWith(text, L"http://") || StringStartsWith(text, L"https://") ||
           StringStartsWith(text, L"chrome://") || StringStartsWith(text, L"html:") ||
           StringStartsWith(text, L"htmlurl:");
}

// File names have no letter case on Windows: extensions are compared in lower case.
bool HasExtension(const CString& lowerName, std::initializer_list<const wchar_t*> extensions)
{
    for (const wchar_t* extension : extensions)
        if (EndsWith(lowerName, extension)) return true;
    return false;
}

uint32_t TypeByName(const CString& path)
{
    CString name(path);
    const int query = name.Find(L'?');
    if (query >= 0) name = name.Left(query);
    const CString lower = CString(name).MakeLower();
    if (HasWebPrefix(name) || HasExtension(lower, {L".htm", L".html", L".mht"})) return kSourceWebPage;
    if (HasExtension(lower, {L".swf"})) return kSourceFlash;
    if (HasExtension(lower, {L".3ds"})) return kSourceModel3d;
    if (HasExtension(lower, {L".ppt", L".pptx"})) return kSourcePowerPoint;
    return kSourceMediaFile;
}

} // namespace

CVideoSource::CVideoSource(HRESULT* result) : CUnknown(L"video source", nullptr)
{
    // Every source has a sync group: its own until it joins another. It enters
    // the group's list once its graph is set up.
    const ComPtr<CVideoSync> group(new (std::nothrow) CVideoSync);
    if (group) {
        m_syncGroup.Join(group.Get());
        group->RemoveSource(this);  // held, not listed: it has no graph yet
    }
    const HRESULT context = CCorvixScriptDllCtx::CreateInstance(m_scriptContext);
    const HRESULT created = CVideoPlaceConfig::CreateInstance(m_nestedScene);
    // A group source follows its scene (its region of interest, OnSceneChanged).
    if (m_nestedScene) m_nestedScene->AddListener(this);
    if (result) *result = !group ? E_OUTOFMEMORY : FAILED(context) ? context : FAILED(created) ? created : S_OK;
}

CVideoSource::~CVideoSource()
{
    if (m_nestedScene) m_nestedScene->RemoveListener(this);
    // The browser may call its callback later: it must find no source (Disconnect detaches it).
    Disconnect();
    if (m_owner && m_nestedScene) m_owner->m_scenes.RemoveNestedScene(m_nestedScene.Get());
}

bool CVideoSource::Serialize(CXMLSerializeContext& context)
{
    bool result = CVideoSourcePlace::Serialize(context);
    if (m_nestedScene && m_type == kSourceNestedScene) {
        CXMLSerializeContext placement = context.Child(L"placement");
        result = placement.HasNode() ? m_nestedScene->Serialize(placement) && result : false;
    }
    // A source that is no longer a group stops being listed.
    if (context.IsLoading()) connection_seams::RegisterNestedScene(*this, m_type == kSourceNestedScene);
    return result;
}

bool CVideoSource::WantsMipmaps() const { return m_mipmaps != 0 || m_type == kSourceNestedScene; }

bool CVideoSource::GetNativeSize(SIZE& size, int aspectMode) const
{
    if (m_type == kSourceNestedScene) return GetSceneNativeSize(size);
    IGraphBuilderEngine* graph = GetRunningGraph();
    if (!graph && m_type != kSourceWorkspace) {
        size = m_nativeSize;
        return IsPositive(m_nativeSize);
    }
    if (EngineSize(m_sceneObject.Get(), L"NativeSize", L"AspectRatio", aspectMode, size, ObjectSize)) return true;
    if (EngineSize(graph, L"target\\video\\native", L"target\\video\\aspect", aspectMode, size, GraphSize))
        return true;
    if (m_nativeSize.cx >= 1 && m_nativeSize.cy >= 1) {
        size = m_nativeSize;
        return true;
    }
    return false;
}

bool CVideoSource::AllowFrame(float fps)
{
    // The main window's clock, which tests may set.
    const DWORD now = DWORD(m_owner ? m_owner->m_timers.clock.Now() : GetTickCount64());
    // Unsigned difference: right across the tick count's wrap.
    if (m_moveAccepted && fps >= 1 && now - m_lastMoveTick < static_cast<DWORD>(1000 / fps)) return false;
    m_lastMoveTick = now;
    m_moveAccepted = true;
    return true;
}

bool CVideoSource::IsRotatedQuarter() const
{
    const int angle = (m_orAngle % 360 + 360) % 360;
    return (m_orEnable && m_orMode == 1) || (m_orMode == 2 && (angle == 90 || angle == 270));
}

HRESULT CreateVideoSource(ComPtr<CVideoSource>& place)
{
    place.Reset();
    HRESULT result = S_OK;
    CVideoSource* source = new (std::nothrow) CVideoSource(&result);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, source);
    source->NonDelegatingAddRef();
    place.Attach(source);
    return result;
}

void DetectSourceType(const CString& path, uint32_t& type, bool& animated)
{
    animated = false;
    if (StringStartsWith(path, L"<")) {
        type = kSourceWebPage;
        return;
    }
    CString name(path);
    const int star = name.Find(L'*');
    if (star >= 0) name = name.Left(star);

    type = ProbePictureFile(name.GetString()) == 0 ? kSourcePicture : kSourceMediaFile;
    if (type == kSourcePicture && HasExtension(CString(name).MakeLower(), {L".gif"})) {
        type = kSourceMediaFile;
        animated = true;
        return;
    }
    if (type == kSourceMediaFile) type = TypeByName(name);
}

double NestedSceneItemExtent(const float rect[4], int rotateCanvas, bool keepAspect, SIZE mixer)
{
    if (!IsPositive(mixer)) return 0;
    double width = double(rect[2]) - rect[0];
    double height = double(rect[3]) - rect[1];
    if ((rotateCanvas % 180 + 180) % 180 == 90) {
        width *= double(mixer.cy) / mixer.cx;
        height *= double(mixer.cx) / mixer.cy;
    }
    return keepAspect ? (width < height ? width : height) : (width > height ? width : height);
}

SIZE NestedSceneSize(const float bounds[4], double extent, SIZE mixer)
{
    return SIZE{LONG((double(bounds[2]) - bounds[0]) * extent * mixer.cx + 0.5),
                LONG((double(bounds[3]) - bounds[1]) * extent * mixer.cy + 0.5)};
}

void TurnRectQuarter(float rect[4], SIZE mixer)
{
    if (!IsPositive(mixer)) return;
    const double centreX = (double(rect[0]) + rect[2]) / 2;
    const double centreY = (double(rect[1]) + rect[3]) / 2;
    const double width = (double(rect[3]) - rect[1]) * mixer.cy / mixer.cx;
    const double height = (double(rect[2]) - rect[0]) * mixer.cx / mixer.cy;
    rect[0] = float(centreX - width / 2);
    rect[2] = float(centreX + width / 2);
    rect[1] = float(centreY - height / 2);
    rect[3] = float(centreY + height / 2);
}

HRESULT MakeUniqueObjectId(CString& id)
{
    GUID guid{};
    RETURN_IF_FAILED(CoCreateGuid(&guid));
    id = FormatObjectId(L"obj-%s-%I64u", &guid);
    return S_OK;
}

HRESULT SavePersistStreamAsBase64(IUnknown* object, CString& text)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    ComPtr<IPersistStream> persist;
    RETURN_IF_FAILED(object->QueryInterface(IID_IPersistStream, persist.PutVoid()));
    ComPtr<IStream> stream;
    RETURN_HR_IF(E_FAIL, FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())));
    RETURN_IF_FAILED(persist->Save(stream.Get(), TRUE));
    RETURN_IF_FAILED(stream->Commit(STGC_DEFAULT));

    STATSTG stat{};
    RETURN_IF_FAILED(stream->Stat(&stat, STATFLAG_NONAME));
    RETURN_HR_IF(E_OUTOFMEMORY, stat.cbSize.QuadPart >= 0x80000000ull);
    const LARGE_INTEGER start{};
    RETURN_IF_FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr));
    const ULONG size = ULONG(stat.cbSize.QuadPart);
    std::string bytes(size, '\0');
    ULONG read = 0;
    if (size) {
        RETURN_IF_FAILED(stream->Read(bytes.data(), size, &read));
        RETURN_HR_IF(E_FAIL, read != size);
    }
    std::string encoded;
    RETURN_IF_FAILED(CBase64Codec().Encode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), encoded));
    text = FromUtf8(encoded.c_str(), int(encoded.size()));
    return S_OK;
}

