// The main window's table of preloaded device and scene-file sources: one shared
// engine object per device, started ahead of the sources that show it.
#include <new>

#include "core/Log.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixPreloadedSourceId.h"
#include "platform/BStr.h"
#include "model/VideoSourcePlace.h"
#include "platform/HResult.h"

namespace {

// The device graph answers this while it is still starting.
constexpr HRESULT kDeviceGraphStarting = 0x00040267;

} // namespace

HRESULT CCorvixMavrenDlg::PreloadSource(PreloadedSourceTable& table, const CVideoSourcePlace& settings, bool& pending)
{
    const wchar_t* kind = settings.GetSourceKind();
    CString id;
    MakeSourceObjectId(id, kind, settings.m_item);
    RETURN_HR_IF(E_INVALIDARG, id.IsEmpty() || table.count(id));

    ExtSourceEntry entry;
    entry.m_kind = kind;
    CCorvixPreloadedSourceId* name = new (std::nothrow) CCorvixPreloadedSourceId(id, this);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, name);
    entry.m_objects[ExtSourceEntry::kPreloadedId] = name->GetNonDelegatingUnknown();

    entry.m_instance = uint64_t(reinterpret_cast<UINT_PTR>(name));
    const HRESULT started = StartDeviceSource(id, entry, settings);
    if (FAILED(started)) {
        LogPrintf(L"PreloadSource: %s did not start (0x%08X)", id, unsigned(started));
        entry.m_state = 0;
        pending = true;
    } else if (started == kDeviceGraphStarting) {
        entry.m_state = 2;
        pending = true;
    } else if (started == S_FALSE) {
        if (entry.m_state != 1) pending = true;
    } else {
        entry.m_state = 1;
    }
    table[id] = entry;
    return S_OK;
}

ExtSourceEntry* CCorvixMavrenDlg::FindOrPreloadSource(const CVideoSourcePlace& settings, bool& pending, HRESULT& result)
{
    result = S_OK;
    CString id;
    settings.MakeObjectId(id);
    auto found = m_preloadedSources.find(id);
    if (found == m_preloadedSources.end()) {
        result = PreloadSource(m_preloadedSources, settings, pending);
        if (FAILED(result)) return nullptr;
        found = m_preloadedSources.find(id);
        if (found == m_preloadedSources.end()) {
            result = S_FALSE;
            return nullptr;
        }
    }
    return &found->second;
}

int CCorvixMavrenDlg::EnableSharedCameras(const std::set<CString>& ids)
{
    ScopedLock lock(m_preloadedSourceLock);
    for (auto& [key, entry] : m_preloadedSources) {
        ComPtr<IGraphNodeParameters> grab;
        if (entry.m_objects[ExtSourceEntry::kGrabEffect].As(grab) != S_OK) continue;
        grab->SetIntParameter(BStr(L"enable"), ids.count(entry.m_objectId) ? 1 : 0);
    }
    return 0;
}
