// Reading and writing the presentation document.
#include <shlwapi.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/LocalPaths.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "core/XmlLoadFailure.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/FailureWords.h"
#include "mainwindow/SourceMatcher.h"
#include "platform/HResult.h"
#include "model/KnownCaptureDevices.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

// A text that is neither readable XML nor a document with "configuration".
constexpr HRESULT kNotAPresentation = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

// Why a presentation did not load: a file or folder that is not there answers
// its own code, so a caller tells it from a broken document.
HRESULT UnreadablePresentation(const wchar_t* path, bool fromFile)
{
    if (!fromFile || ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return kNotAPresentation;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? HRESULT_FROM_WIN32(error)
                                                                            : kNotAPresentation;
}

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

struct PresentationSource {
    CString text;         // the XML text or the file path
    bool fromFile = false;
    CString mediaFolder;  // ends in one backslash; empty when there is none
    CString namedFolder;  // the folder as written after the "|"
};

// XML text, or a path with an optional "|media folder" (a bar in first place is part of the path).
PresentationSource SplitPresentationArgument(const wchar_t* argument)
{
    PresentationSource source;
    source.text = argument;
    if (source.text.Left(1) == L"<") return source;
    source.fromFile = true;
    const int bar = source.text.Find(L'|');
    if (bar > 0) {
        source.namedFolder = source.text.Mid(bar + 1);
        source.mediaFolder = source.namedFolder;
        source.text = source.text.Left(bar);
        source.mediaFolder.TrimRight(L"\\");
        source.mediaFolder += L"\\";
    } else if (!PathIsRelativeW(source.text)) {
        source.mediaFolder = source.text.Left(source.text.ReverseFind(L'\\') + 1);
    }
    return source;
}

// Which show the log speaks of: the file (a line break in its name must not
// start a line of the log's own), or the text a caller gave.
CString ShowForLog(const PresentationSource& source)
{
    if (source.fromFile) return L"in the file " + EscapeControlChars(source.text);
    CString text;
    text.Format(L"given as XML text (%d characters)", source.text.GetLength());
    return text;
}

// The document parsed but holds no presentation: what its root element is, and
// on which line of the text or file it starts.
CString RootElementProblem(const CXMLSerializeContext& context, const PresentationSource& source)
{
    const CString name = RootElementName(context.GetDocument());
    if (name.IsEmpty()) return L"the document has no root element <configuration>";
    CString problem;
    problem.Format(L"its root element is <%s>, a presentation's is <configuration>", name.GetString());
    const long line = RootElementLine(source.text, source.fromFile);
    if (line > 0) problem.AppendFormat(L" (line %ld)", line);
    return problem;
}

// The words a refused document is told with: which kind of thing was not a presentation, and why.
CString NotAPresentation(const PresentationSource& source, const CString& why)
{
    return (source.fromFile ? L"the file is not a presentation: " : L"the text is not a presentation: ") + why;
}

// Parses the document and finds its presentation; the code and the words of why
// (as a refusal tells them) when it holds none.
HRESULT OpenPresentation(const PresentationSource& source, CXMLSerializeContext& context,
                         CXMLSerializeContext& configuration, CString& why)
{
    const bool parsed = context.Load(source.text, source.fromFile);
    configuration = parsed ? context.Child(L"configuration") : context;
    if (configuration.GetNode()) return S_OK;
    const HRESULT hr = parsed ? kNotAPresentation : UnreadablePresentation(source.text, source.fromFile);
    why = hr != kNotAPresentation
              ? FailureWords(hr)
              : NotAPresentation(source, parsed ? RootElementProblem(context, source) : context.LoadFailure());
    return hr;
}

// A relative path without a colon is put under the folder, its leading backslashes dropped.
CString ResolveMediaPart(const CString& part, const CString& folder)
{
    if (part.Find(L':') >= 0 || !PathIsRelativeW(part)) return part;
    CString relative = part;
    relative.TrimLeft(L"\\");
    return folder + relative;
}

// Inline content stays; of files joined by "*" only the first is resolved.
CString ResolveMediaPath(const CString& path, const CString& folder)
{
    if (path.Left(1) == L"<") return path;
    const int star = path.Find(L'*');
    if (star < 0) return ResolveMediaPart(path, folder);
    CString joined;
    joined.Format(L"%s*%s", ResolveMediaPart(path.Left(star), folder), path.Mid(star + 1));
    return joined;
}

void ResolveMediaPaths(const CVideoPlaceConfig& scene, const CString& folder)
{
    for (const ComPtr<CVideoItem>& item : scene.m_items) {
        CVideoSource* source = item->GetSource();
        if (!source || !HasMediaPath(VideoSourceType(source->m_type))) continue;
        source->m_item = ResolveMediaPath(source->m_item, folder);
        bool changed = false;
        for (FilePlaylistEntry& entry : source->m_fileList) {
            const CString resolved = ResolveMediaPath(entry.path, folder);
            changed = changed || resolved != entry.path;
            entry.path = resolved;
        }
        if (changed) source->FormatFileList();
    }
}

CString GuidText(const GUID& id)
{
    CString text;
    FormatGuid(text, id);
    return text;
}

// Items with a repeated id get a new one. A device or external source takes the
// id of the first such source of its type with the same path (letter case
// ignored), and
// the items of one source id all show the first source of that id, except where
// that source is a group holding the item's own scene: that item keeps a source
// of its own under a new id. Answers the groups' scenes that the items show now,
// outer before inner.
CVideoPlaceConfigList MergeItemsAndSources(const CVideoPlaceConfigList& scenes)
{
    std::set<GUID, GuidLess> itemIds;
    CSourceMatcher sources;
    // A scene's groups are walked after its items were merged: a group scene that
    // lost its source to another one is never reached.
    return CVideoPlacementXML::WalkSceneTree(scenes, [&](CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            if (!itemIds.insert(item->m_id).second) {
                CoCreateGuid(&item->m_id);
                itemIds.insert(item->m_id);
            }
            CVideoSource* source = item->GetSource();
            if (!source) continue;
            sources.TakeIdOfSamePath(*source);
            CVideoSource* shared = sources.Find(source->m_id);
            if (!shared) {
                sources.Add(*source);
                continue;
            }
            if (shared == source) continue;
            if (shared->m_type == kSourceNestedScene && shared->m_nestedScene &&
                CVideoPlacementXML::SceneHolds(*shared->m_nestedScene, &scene)) {
                // Shown inside itself, the group would hold itself without end.
                CoCreateGuid(&source->m_id);
                sources.Add(*source);
                LogPrintf(L"Item %s is inside the group of source %s that it shows; it shows a source of its own, %s",
                          GuidText(item->m_id), GuidText(shared->m_id), GuidText(source->m_id));
                continue;
            }
            item->AttachSource(shared);
        }
    });
}

} // namespace

bool CCorvixMavrenDlg::MayReadPresentation(const wchar_t* text, int level)
{
    if (level >= int(kFullAccess) || !text) return true;
    const PresentationSource source = SplitPresentationArgument(text);
    if (!source.fromFile) return true;
    const auto onTheDrives = [](const CString& path) { return path.IsEmpty() || IsDriveLetterPath(path); };
    return onTheDrives(source.text) && onTheDrives(source.namedFolder);
}

HRESULT CCorvixMavrenDlg::LoadPresentation(const wchar_t* text)
{
    if (!text) return E_POINTER;
    BuildPresentationXmlIfChanged();  // a pending stored text describes the scenes that go
    m_refusal.Empty();
    m_presentationReady = 0;
    const std::map<CString, CVideoPlaceGlobalCam> before = m_scenes.m_global.m_cameras;
    const HRESULT hr = ReadPresentation(text);
    if (SUCCEEDED(hr)) {
        for (size_t index = 1; index < m_views.size(); ++index)
            if (m_views[index] && !m_views[index]->m_primary) m_views[index]->m_sceneKey = SceneKey();
        m_scenes.EnsureSceneCount(1);
        SettlePreloadedSources(before);
        LoadViewScenes();
    }
    m_presentationReady = 1;
    // The loaded show reaches the key as any change does.
    if (SUCCEEDED(hr)) NoteShowChange(ShowChange::OfWholeShow());
    return hr;
}

void CCorvixMavrenDlg::LoadViewScenes()
{
    SyncPreloadedSources();
    SyncSceneSelection();
    // The first view's panel shows the scene's name and button before the scene loads.
    if (!m_views.empty() && m_views[0]) m_views[0]->m_props.NotifySceneChange(SceneKey(FirstViewScene()), true);
    for (const ComPtr<CVideoPlaceConfig>& scene : CVideoPlaceConfigList(m_scenes.m_scenes)) ResetSceneRenderObjects(*scene);
    for (unsigned index = 0; index < m_views.size(); ++index) LoadScene(index, 0, nullptr, 1);
}

HRESULT CCorvixMavrenDlg::NewPresentation()
{
    BuildPresentationXmlIfChanged();  // a pending stored text describes the scenes that go
    m_presentationReady = 0;
    m_appEvents.FireAppOnEvent(L"OnSceneDeleteAll", L"newpres", L"");
    ResetViews(this);
    m_scenes.RemoveAllScenes();
    ResetViewSceneKeys();
    const HRESULT hr = m_scenes.EnsureSceneCount(4);
    if (FAILED(hr)) return hr;
    LoadViewScenes();
    m_presentationReady = 1;
    NoteShowChange(ShowChange::OfWholeShow());
    return S_OK;
}

CString CCorvixMavrenDlg::PresentationTextProblem(const wchar_t* xml)
{
    PresentationSource source;
    source.text = xml;
    CXMLSerializeContext context(1, 0), configuration(1, 0);
    CString why;
    OpenPresentation(source, context, configuration, why);
    return why;
}

HRESULT CCorvixMavrenDlg::ReadPresentation(const wchar_t* text)
{
    if (!text) return E_POINTER;
    const PresentationSource source = SplitPresentationArgument(text);
    CXMLSerializeContext context(1, 0), configuration(1, 0);
    const HRESULT opened = OpenPresentation(source, context, configuration, m_refusal);
    if (FAILED(opened)) {
        LogPrintf(L"The presentation %s could not be read: %s; the scenes stay as they were", ShowForLog(source),
                  m_refusal);
        return opened;
    }
    m_appEvents.FireAppOnEvent(L"OnSceneDeleteAll", L"loadpres", L"");
    m_scenes.RemoveAllScenes();
    ResetViewSceneKeys();
    if (!configuration.ExchangeObject(m_scenes))
        LogPrintf(L"The presentation %s was not read whole; what was read is shown", ShowForLog(source));
    FirstViewScene() = SceneKey::FromIndex(m_scenes.m_currentScene);

    if (!source.mediaFolder.IsEmpty())
        CVideoPlacementXML::WalkSceneTree(m_scenes.m_scenes, [&](CVideoPlaceConfig& scene) {
            ResolveMediaPaths(scene, source.mediaFolder);
        });
    // The removal of the old scenes emptied the list of group scenes.
    for (const ComPtr<CVideoPlaceConfig>& nested : MergeItemsAndSources(m_scenes.m_scenes))
        m_scenes.AddNestedScene(nested.Get());
    return S_OK;
}

HRESULT CCorvixMavrenDlg::SavePresentation(const wchar_t* fileName)
{
    SyncDeviceSettings();
    return WritePresentation(fileName);
}

void CCorvixMavrenDlg::ResetViewSceneKeys()
{
    for (size_t index = 0; index < m_views.size(); ++index)
        if (m_views[index]) m_views[index]->m_sceneKey = SceneKey(index == 0 ? 0 : SceneKey::kNone, CString());
}

HRESULT CCorvixMavrenDlg::BuildPresentationDocument(CXMLSerializeContext& context)
{
    m_scenes.m_currentScene = FirstViewScene().index;
    CXMLSerializeContext configuration = context.Child(L"configuration");
    return configuration.ExchangeObject(m_scenes) ? S_OK : E_FAIL;
}

void CCorvixMavrenDlg::SetPresentationChangedCallback(PresentationChangedCallback callback, void* context)
{
    m_presentationChanged = callback;
    m_presentationChangedContext = context;
}

HRESULT CCorvixMavrenDlg::WritePresentation(const wchar_t* fileName)
{
    if (!fileName) return E_POINTER;
    CXMLSerializeContext context(0, int(m_presentationFormat));
    const HRESULT made = context.NewDocument();
    if (FAILED(made)) return made;
    if (FAILED(BuildPresentationDocument(context))) {
        LogPrintf(L"The presentation could not be written completely; %s was left as it was",
                  EscapeControlChars(fileName));
        return E_FAIL;
    }
    const HRESULT saved = context.Save(fileName);
    if (FAILED(saved))
        LogPrintf(L"The presentation could not be saved to %s (0x%08X)", EscapeControlChars(fileName), unsigned(saved));
    return saved;
}
