// When the stored presentation text ("Placements") is made, and at what cost.
// A change only marks the text out of date where it happened (NoteShowChange);
// the text is made when something reads it (a settings save, a client) or once
// the studio has been idle for a moment after the last change, when it also
// goes to the settings key (MainDlgKeyShare.cpp). Each scene keeps its element
// as it was last made, so a text costs what changed, not the whole show; the
// text is kept in its pieces, joined by the key's writer off the window's
// thread, and on the window's thread only when read there.
#include <algorithm>
#include <memory>
#include <string>

#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

// What comes before a scene's element inside the show's.
constexpr wchar_t kSceneIndent[] = L"\r\n\t";
constexpr size_t kWrittenKeptAtMost = size_t(1) << 20;

// Made as the only scene of a show, whose document is laid out as the whole
// show's: the scene's element a level in, on a line of its own.
ShowTextPieces::Piece WriteSceneElement(CVideoPlaceConfig& scene, int format)
{
    CXMLSerializeContext context(0, format);
    context.NewTextDocument();
    CXMLSerializeContext placement = context.Child(L"configuration").Child(L"placement");
    if (!placement.HasNode() || !scene.Serialize(placement)) return nullptr;
    // Written into the thread's own buffer, which keeps its memory unless a
    // scene of hundreds of pictures grew it, and kept at its length: nothing
    // calls out between the two.
    thread_local std::wstring written;
    written.assign(kSceneIndent);
    if (!placement.AppendTextElementXml(written)) return nullptr;
    auto element = std::make_shared<const std::wstring>(written);
    if (written.capacity() > kWrittenKeptAtMost) std::wstring().swap(written);
    return element;
}

} // namespace

ShowTextPieces::Piece MakeSceneElement(CVideoPlaceConfig& scene, int format)
{
    const LONGLONG start = SliceDeadline::Now();
    ShowTextPieces::Piece made = WriteSceneElement(scene, format);
    scene.m_storedTextCost = SliceDeadline::Now() - start;
    scene.m_storedTextShowsGroups = std::any_of(scene.m_items.begin(), scene.m_items.end(),
                                                [](const ComPtr<CVideoItem>& item) { return NestedSceneOf(*item); });
    return made;
}

bool NoTimeLeftFor(const CVideoPlaceConfig& scene, const SliceDeadline& deadline, bool madeOne)
{
    return madeOne && deadline.WouldPass(scene.m_storedTextCost);
}

HRESULT CCorvixMavrenDlg::BuildPresentationXml()
{
    MarkPresentationChanged();
    if (m_presentationChanged && !(m_notificationOptions & kNotifyNoPresentationChange))
        m_presentationChanged(m_presentationChangedContext);
    return S_OK;
}

void CCorvixMavrenDlg::MarkPresentationChanged()
{
    NoteShowChange(ShowChange::OfSceneList());
    for (const ComPtr<CCorvixMavrenView>& view : m_views) {
        ComPtr<CVideoPlaceConfig> scene;
        if (!view || FAILED(m_scenes.GetScene(scene, view->m_sceneKey, false)) || !scene) continue;
        NoteShowChange(ShowChange::OfScene(scene.Get()));
        for (const ComPtr<CVideoItem>& item : scene->m_items) NoteShowChange(ShowChange::OfItem(*item));
    }
}

void CCorvixMavrenDlg::NoteShowChange(const ShowChange& change)
{
    if (!m_windowThread.OnOwnerThread()) {
        m_carriedShowChanges.Carry(change);
        return;
    }
    // A load marks the whole show once it is done; the window's end lets its
    // scenes go after its last save, with the record of changes going too.
    if (!m_presentationReady) return;
    const ULONGLONG now = ::GetTickCount64();
    m_showChanges.Add(change, now);
    // The timer's wait starts anew, up to the longest wait.
    UINT delay = 0;
    if (m_hWnd && m_showChanges.MoveDue(now, delay)) SetTimer(kPresentationSettledTimer, delay);
}

LRESULT CCorvixMavrenDlg::OnShowChangesCarried(WPARAM, LPARAM)
{
    // The scenes and sources are names here, compared and never reached: one
    // gone since is marked in no scene.
    for (const ShowChange& change : m_carriedShowChanges.Take()) NoteShowChange(change);
    return 0;
}

void CCorvixMavrenDlg::MarkSceneElementsDue(bool unmade)
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::MarkSceneElementsDue")) return;
    if (!m_showChanges.HasUntold() && !unmade) return;
    for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes.m_scenes)
        if (!scene->m_storedText || m_showChanges.Touches(*scene)) scene->m_storedTextDue = true;
    m_showChanges.ToldScenes();
}

bool CCorvixMavrenDlg::MakeDueSceneElements(const SliceDeadline& deadline)
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::MakeDueSceneElements")) return false;
    const int format = int(m_presentationFormat);
    bool madeOne = false;
    // A scene's writing may call out: the scenes are held for the walk.
    const CVideoPlaceConfigList scenes = m_scenes.m_scenes;
    for (const ComPtr<CVideoPlaceConfig>& scene : scenes) {
        if (!scene->m_storedTextDue) continue;
        if (NoTimeLeftFor(*scene, deadline, madeOne)) return false;
        ShowTextPieces::Piece made = MakeSceneElement(*scene, format);
        // A scene not written whole has none and is made again with the next
        // text; one made the same keeps its piece, so the text is known unchanged.
        if (!made || !scene->m_storedText || *made != *scene->m_storedText) scene->m_storedText = std::move(made);
        scene->m_storedTextDue = false;
        scene->m_storedTextToCheck = false;  // made from the scene as it stands
        madeOne = true;
    }
    return true;
}

bool CCorvixMavrenDlg::MakeSceneElementsForASave()
{
    // The window's end (not ready) saves the whole show; without a window no
    // idle moment comes to finish it.
    if (!m_presentationReady || !m_hWnd || !m_showChanges.Pending()) return true;
    MarkSceneElementsDue(true);
    return MakeDueSceneElements(SliceDeadline::In(ShowChanges::kMakingSliceMs));
}

bool CCorvixMavrenDlg::BuildPresentationXmlIfChanged()
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::BuildPresentationXmlIfChanged")) return false;
    if (!m_showChanges.Pending()) return false;
    m_scenes.m_currentScene = FirstViewScene().index;
    MarkSceneElementsDue(true);
    MakeDueSceneElements(SliceDeadline::None());
    auto text = std::make_shared<ShowTextPieces>();
    bool whole = true;
    for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes.m_scenes) {
        if (scene->m_storedText) text->scenes.push_back(scene->m_storedText);
        else whole = false;
    }
    m_showChanges.Clear();
    CXMLSerializeContext context(0, int(m_presentationFormat));
    context.NewTextDocument();
    CXMLSerializeContext configuration = context.Child(L"configuration");
    configuration.ExchangeField(L"cur", m_scenes.m_currentScene, 0);
    whole = configuration.HasNode() && m_scenes.SerializeShowValues(configuration) && whole;
    // A show not written whole leaves the text of the last whole one. The
    // scenes' elements go first inside the show's element, before its own values.
    if (whole && text->SplitAroundScenes(context.GetDocumentXml())) {
        m_showText = std::move(text);
        m_placementsBehind = true;
        ++m_keyShare.textVersion;
    }
    return true;
}

const CString& CCorvixMavrenDlg::PresentationXml()
{
    BuildPresentationXmlIfChanged();
    if (m_placementsBehind) {
        m_showText->Join(m_settings.m_placements);
        m_placementsBehind = false;
    }
    return m_settings.m_placements;
}

void CCorvixMavrenDlg::OnPresentationSettledTimer()
{
    if (m_hWnd) KillTimer(kPresentationSettledTimer);
    // A load that runs messages half way has no show to make yet: the moment
    // comes again once it is done.
    if (!m_presentationReady) {
        if (m_hWnd) SetTimer(kPresentationSettledTimer, UINT(ShowChanges::kSettleMs));
        return;
    }
    // Many scenes to make (a load, the first text after start) are made a few
    // at a time, the window's other messages running in between; the text is
    // put together once every scene's element is made, or at once when that
    // has taken too long.
    const ULONGLONG now = ::GetTickCount64();
    if (m_showChanges.Pending() && m_showChanges.MaySlice(now)) {
        MarkSceneElementsDue(false);
        if (!MakeDueSceneElements(SliceDeadline::In(ShowChanges::kMakingSliceMs))) {
            if (m_hWnd) SetTimer(kPresentationSettledTimer, 0);
            return;
        }
    }
    BuildPresentationXmlIfChanged();
    WriteShowToKey();
    // What the record named is on its way; the whole show is checked next for
    // what a road changed without recording it (MainDlgShowSweep.cpp).
    m_showCheck.AskAfterChanges(m_showChanges.Noted());
    StartOwedShowCheck();
}
