// The main window's eight timers: one table (id, period, handler) that start-up
// arms and OnTimer dispatches, the clock the timers read, and the game list the
// capture timers share with the game enumerator.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "core/KeyValueNode.h"
#include "interfaces/GameEnumerator.h"
#include "model/CorvixGameSourceXML.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

class CCorvixMavrenDlg;

struct MainDlgTimer {
    UINT_PTR id;
    UINT periodMs;
    void (CCorvixMavrenDlg::*handler)();
};
// Timers 101 to 108 in id order.
std::span<const MainDlgTimer> MainDlgTimerTable();
// EnumDisplayMonitors: each monitor's rectangle onto the std::vector<RECT> the
// callback value points to; FALSE (stop) for none.
BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC context, LPRECT rectangle, LPARAM list);

// The tick count the timers compare: GetTickCount64, or the value a test set.
class TimerClock {
public:
    uint64_t Now() const { return m_fixed ? m_fixed : GetTickCount64(); }
    void Set(uint64_t tick) { m_fixed = tick; }

private:
    uint64_t m_fixed = 0;
};

struct MainDlgTimers {
    TimerClock clock;
    ComPtr<IGameEnumerator> enumerator;  // made on the first tick, dropped after a failure
    CriticalSection gameLock;        // guards games: workers read it too
    CCorvixGameSourceXML games;      // the enumerator's last list
    DWORD foregroundProcess = 0;     // timer 104's foreground application
    SIZE minimumGameSize{0, 0};      // "gstrackactiveminsize"
    int32_t enableSelf = 0;          // "enablegsself": the studio's own process may be a game
    CString relatedParents;          // "gsrelatedparents": '|' list of launcher executables
    CKeyValueNode gameOptions;       // the game-capture options and exception list
    uint64_t walk = 0;               // numbers the walks that handle each source once
};
