// A view's scene switch from preparation to its end: the transition object, the
// blend's start with the items' show and hide effects, the shader object the
// workspace draws, the composition thread's frame step and the end report.
#include <strmif.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/KRXMLParser.h"
#include "core/RandomUnit.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/ItemShaderPasses.h"
#include "scenes/ObjectXmlText.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"
#include "views/ViewTransition.h"

namespace {

constexpr int64_t kUnitsPerMs = 10000;  // reference-clock units (100 ns) per millisecond
// A stinger whose media never reaches its end is over this long after it should have.
constexpr int64_t kStalledStingerGrace = 5000000;

constexpr wchar_t kShaderObjectXml[] =
    L"<object name=\"transition\" id=\"obj-transition-%u\" pos=\"9\" color=\"4294967295\" minfilter=\"1\" "
    L"magfilter=\"1\">\r\n\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n</object>";

unsigned IndexOf(const CCorvixMavrenView* view) { return view ? unsigned(view->m_index) : 0; }

// A texture fraction the object reports, when it is one (above 0, at most 1).
void ReadFraction(IRenderEngineObject& object, const wchar_t* name, float& value)
{
    BStr text;
    if (FAILED(object.GetParameter(BStr(name), text.Put()))) return;
    const double read = _wtof(text.ToString());
    if (read > 0 && read <= 1) value = float(read);
}

// The engine's clock time; false without a clock. A clock at 0 reads 1, so that
// a start taken from it is never "not started".
bool ReadClock(CCorvixMavrenDlg* owner, int64_t& now)
{
    ComPtr<IReferenceClock> clock;
    if (!owner || !owner->m_renderEngine || FAILED(owner->m_renderEngine.As(clock)) || !clock) return false;
    REFERENCE_TIME time = 0;
    if (FAILED(clock->GetTime(&time))) return false;
    now = time ? time : 1;
    return true;
}

// The blend's progress at 'elapsed' of 'duration', never below 0; 0 / 0 is 0 and
// any time past a zero duration is past the end.
float Progress(int64_t elapsed, int64_t duration)
{
    if (elapsed <= 0) return 0.0f;
    if (duration <= 0) return 2.0f;
    return float(elapsed) / float(duration);
}

} // namespace

ComPtr<CVideoSync> CViewTransition::StingerGroup() const
{
    CVideoSource* source = m_stingerItem ? m_stingerItem->GetSource() : nullptr;
    return source ? source->m_syncGroup.Hold() : ComPtr<CVideoSync>();
}

CString CViewTransition::RegisterText() const
{
    CString text;
    AppendRegister(text, 0, &m_registers[0]);
    AppendRegister(text, 1, &m_registers[4]);
    RemoveFinalBar(text);
    return text;
}

void CViewTransition::FireDone()
{
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    if (!owner || m_currentName.IsEmpty()) return;
    owner->m_appEvents.FireAppOnEvent(L"OnTransitionDone", FormatString(L"view:%u,tr:%s", IndexOf(m_view), m_currentName),
                                      L"");
}

void CViewTransition::CoverOutputWithStinger()
{
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    float sx = 1, sy = 1, width = 0, height = 0;
    const float outputWidth = owner ? float(owner->m_settings.m_renderWidth) : 0;
    const float outputHeight = owner ? float(owner->m_settings.m_renderHeight) : 0;
    if (m_stingerItem->GetNativeSize(width, height, 1) && width > 0 && height > 0 && outputWidth > 0 &&
        outputHeight > 0) {
        const float aspect = (width / height) / (outputWidth / outputHeight);
        if (sx < aspect * sy) sx = aspect * sy;
        else sy = sx / aspect;
    }
    const float rect[4] = {(1 - sx) / 2, (1 - sy) / 2, (1 - sx) / 2 + sx, (1 - sy) / 2 + sy};
    m_stingerItem->SetEffectiveRectFromScene(rect);
    m_stingerItem->UpdateTransform();
}

HRESULT CViewTransition::Prepare(CVideoPlaceConfig* oldScene)
{
    if (m_refreshPending) RefreshItems();
    m_start = 0;
    m_duration = int64_t(m_time) * kUnitsPerMs;
    m_switched = 0;
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    ComPtr<IRenderEngineObject> object;
    if (owner && owner->m_renderEngine) {
        const unsigned index = IndexOf(m_view);
        const CString text =
            oldScene ? BuildTransitionSceneXml(oldScene) : MakeWorkspaceBackbufferXml(L"transition", index);
        owner->m_renderEngine->CreateObject(BStr(text), nullptr, object.Put());
    }
    if (object) {
        ReadFraction(*object, L"fu", m_registers[2]);
        ReadFraction(*object, L"fv", m_registers[6]);
    }
    if (m_stingerItem) {
        if (const ComPtr<CVideoSync> group = StingerGroup()) {
            group->PauseAll();
            group->Seek(0);
            group->SetComplete(1000);
        }
        CoverOutputWithStinger();
    }
    m_transitionObject = object;
    m_oldScene.Set(oldScene, 0);
    if (m_transitionObject) UpdateShader(0);
    else m_shaderXml.Empty();
    return S_OK;
}

HRESULT CViewTransition::FindEffect()
{
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    // By the effect's id only: the shader object text names "{pixshader-transition-<id>}".
    ComPtr<IUnknown> found;
    bool known = false;
    if (owner && !m_name.IsEmpty()) {
        const auto entry = owner->m_transitions.m_entries.find(m_name);
        known = entry != owner->m_transitions.m_entries.end();
        if (known) found = entry->second.m_shaderObject;
    }
    {
        ScopedLockIf lock(SceneLockOf(owner));
        std::swap(m_effect, found);
    }
    return known ? S_OK : E_FAIL;
}

int64_t CViewTransition::LongestItemEffect(CVideoPlaceConfig* scene, bool exit) const
{
    const CCorvixMavrenDlg* owner = OwnerOf(m_view);
    int64_t longest = 0;
    if (!scene || !owner) return 0;
    for (const ComPtr<CVideoItem>& item : scene->m_items) {
        const int32_t wanted = exit ? item->m_trsCExit : item->m_trsCenter;
        if (!item->GetVisibleRef() || !wanted || item->m_transitionTime <= 0 || item->m_transitionId.IsEmpty() ||
            !owner->HasTransitionEffect(item->m_transitionId))
            continue;
        longest = std::max<int64_t>(longest, item->m_transitionTime);
    }
    return longest;
}

void CViewTransition::StartItemEffects(CVideoPlaceConfig* scene, bool exit, int64_t blendStart)
{
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    if (!scene || !owner) return;
    const int64_t length = m_stingerItem ? m_mediaLength : m_duration;
    for (const ComPtr<CVideoItem>& item : CVideoItemList(scene->m_items)) {
        const int32_t wanted = exit ? item->m_trsCExit : item->m_trsCenter;
        if (!item->GetVisibleRef() || !wanted || item->m_transitionTime <= 0 || item->m_transitionId.IsEmpty() ||
            !owner->HasTransitionEffect(item->m_transitionId))
            continue;
        // A hide effect ends exactly at the blend's start; a show effect begins
        // when the blend is over.
        if (exit)
            item->BeginShowHideEffect(1.0f, -1.0f, blendStart - int64_t(item->m_transitionTime) * kUnitsPerMs,
                                      blendStart + length);
        else
            item->BeginShowHideEffect(0.0f, 1.0f, blendStart + length, 0);
        item->m_transitionFlags = 0;
        item->UpdateRenderObject();
        auto& animating = owner->m_animatingItems;
        animating.remove_if([&item](const ComPtr<CVideoItem>& entry) { return entry.Get() == item.Get(); });
        animating.emplace_back(item);
    }
}

HRESULT CViewTransition::Start(const wchar_t* name)
{
    if (!m_currentName.IsEmpty()) FireDone();
    m_currentName = name ? name : L"";
    if (m_shaderXml.IsEmpty()) return Finish();
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    CVideoPlaceConfig* oldScene = m_oldScene.GetScene();
    CVideoPlaceConfig* current = m_view ? m_view->m_currentScene.Get() : nullptr;
    const bool changed = oldScene != current;
    const int64_t delay = changed ? LongestItemEffect(oldScene, true) : 0;

    ScopedLockIf lock(SceneLockOf(owner));
    int64_t now = 0;
    if (ReadClock(owner, now)) {
        m_start = now + delay * kUnitsPerMs;
        if (changed) {
            StartItemEffects(oldScene, true, m_start);
            StartItemEffects(current, false, m_start);
        }
        if (oldScene && m_transitionObject)
            m_transitionObject->SetParameter(BStr(L"objects"), BStr(BuildTransitionSceneXml(oldScene)));
        if (const ComPtr<CVideoSync> group = StingerGroup()) group->RunAll(m_start);
    } else {
        m_transitionObject.Reset();
    }
    UpdateShader(now);
    if (m_view) m_view->m_video.RebuildWorkspaceObjects();
    m_donePosted = 0;
    return S_OK;
}

HRESULT CViewTransition::Finish()
{
    if (m_refreshPending) RefreshItems();
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    CVideoPlaceConfig* oldScene = m_oldScene.GetScene();
    if (m_view && m_view->m_index == 0 && oldScene && oldScene != m_view->m_currentScene.Get())
        for (const ComPtr<CVideoItem>& item : CVideoItemList(oldScene->m_items)) oldScene->PauseHiddenMedia(*item);
    bool hadShader = false;
    {
        ScopedLockIf lock(SceneLockOf(owner));
        m_transitionObject.Reset();
        hadShader = !m_shaderXml.IsEmpty();
        m_shaderXml.Empty();
        m_start = 0;
        m_donePosted = 0;
        m_oldScene.Reset();
        if (m_view) m_view->m_video.RebuildWorkspaceObjects();
    }
    if (m_stingerItem && hadShader)
        if (const ComPtr<CVideoSync> group = StingerGroup()) group->PauseAll();
    FireDone();
    m_currentName.Empty();
    return S_OK;
}

HRESULT CViewTransition::UpdateShader(int64_t frameTime)
{
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(FormatString(kShaderObjectXml, IndexOf(m_view))));
    const bool begun = m_start > 0 && frameTime >= m_start;
    if (m_effect && begun) {
        RETURN_IF_FAILED(document.CreatePath(L"pixshader"));
        RETURN_IF_FAILED(document.SetAttribute(L"pixshader\\text", FormatString(L"{pixshader-transition-%s}", m_name)));
        RETURN_IF_FAILED(document.SetAttribute(L"pixshader\\regs", RegisterText()));
    } else if (m_mode == kModeLuma && m_stingerItem && begun) {
        const CVideoSource* source = m_stingerItem->GetSource();
        float rect[4] = {};
        RETURN_HR_IF(E_FAIL, !source || FAILED(GetEngineObjectRect(rect, source->m_engineObject.Get())));
        RETURN_IF_FAILED(document.CreatePath(L"pixshader"));
        RETURN_IF_FAILED(document.SetAttribute(L"pixshader\\text", L"{shader_maskedgebitmap_inv}"));
        RETURN_IF_FAILED(document.SetAttribute(
            L"pixshader\\regs", FormatString(L"0,%.10f,%.10f,%.10f,%.10f", rect[0], rect[1], rect[2], rect[3])));
        RETURN_IF_FAILED(document.SetAttribute(L"addonobj", source->m_objectId));
    }
    CString xml;
    RETURN_IF_FAILED(document.GetXml(xml));
    if (m_mode == kModeStinger && m_stingerItem && begun) xml = m_stingerItem->m_objectXml;
    m_shaderXml = xml;
    return S_OK;
}

void CViewTransition::PostDone()
{
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    // The main window reads the flag back when the message arrives: it is set
    // before the post so that the window never sees the message without it.
    if (m_donePosted.exchange(1) != 0) return;
    if (!owner || !owner->m_hWnd ||
        !::PostMessageW(owner->m_hWnd, CVideoThread::kTransitionDoneMessage, IndexOf(m_view), 0))
        m_donePosted = 0;
}

CViewTransition::FrameAdvance CViewTransition::AdvanceFrame(int64_t frameTime)
{
    FrameAdvance advance;
    if (m_stingerItem && m_start > 0) {
        if (frameTime >= m_start && !m_switched) {
            UpdateShader(frameTime);
            m_switched = 1;
            advance.switched = true;
        }
        const ComPtr<CVideoSync> group = StingerGroup();
        const int64_t graphTime = group ? group->GetGraphTime() : 0;
        if (m_transitionObject && graphTime >= m_switchPosition) m_transitionObject.Reset();
        advance.stingerOver =
            graphTime >= m_mediaLength || frameTime - m_start > m_mediaLength + kStalledStingerGrace;
        return advance;
    }
    if (!m_transitionObject || m_start <= 0) return advance;
    const float progress = Progress(frameTime - m_start, m_duration);
    m_registers[1] = RandomUnit();
    m_registers[3] = progress;
    if (progress > 1) {
        if (!m_donePosted) PostDone();
        return advance;
    }
    if (m_view) m_view->m_video.SetWorkspaceProperty(L"objectpsregs:transition", RegisterText());
    if (frameTime >= m_start) {
        UpdateShader(frameTime);
        if (!m_switched) {
            m_switched = 1;
            advance.switched = true;
        }
    }
    return advance;
}
