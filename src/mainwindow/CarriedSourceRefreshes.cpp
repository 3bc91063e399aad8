#include "mainwindow/CarriedSourceRefreshes.h"

#include <algorithm>
#include <map>
#include <vector>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "sources/VideoSource.h"

namespace carried_refreshes {
namespace {

using Sources = std::vector<ComPtr<CVideoSource>>;

CriticalSection& Lock()
{
    static CriticalSection lock;
    return lock;
}
// By window: the sources waiting for its thread; an entry means a call is on its way.
std::map<CCorvixMavrenDlg*, Sources>& Waiting()
{
    static std::map<CCorvixMavrenDlg*, Sources> waiting;
    return waiting;
}

Sources Take(CCorvixMavrenDlg& window)
{
    ScopedLock hold(Lock());
    const auto found = Waiting().find(&window);
    if (found == Waiting().end()) return {};
    Sources sources = std::move(found->second);
    Waiting().erase(found);
    return sources;
}

} // namespace

void Carry(CCorvixMavrenDlg& window, CVideoSource& source)
{
    {
        ScopedLock hold(Lock());
        const auto [entry, added] = Waiting().try_emplace(&window);
        Sources& sources = entry->second;
        if (std::none_of(sources.begin(), sources.end(), [&](const auto& held) { return held.Get() == &source; }))
            sources.emplace_back(&source);
        if (!added) return;
    }
    // The window's queue lets the call go unrun when the window ends first.
    const HRESULT posted = window.RunOnOwnerThread([&window] {
        for (const ComPtr<CVideoSource>& source : Take(window)) CCorvixMavrenDlg::RefreshScenesOfSource(*source);
        return S_OK;
    });
    if (posted == E_ABORT) Take(window);
}

void Forget(CCorvixMavrenDlg& window) { Take(window); }

} // namespace carried_refreshes
