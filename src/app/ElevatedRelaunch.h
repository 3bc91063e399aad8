// Restarting the program with administrator rights: the new copy gets
// "waitpid:<this process id>:" and this copy's command line, so it waits for
// this copy to end and then starts as this one was asked to.
#pragma once

#include <windows.h>

#include "platform/String.h"

// What the relaunch asks of the system; tests put their own in its place.
class IElevationSystem {
public:
    virtual ~IElevationSystem() = default;
    virtual bool IsAdministrator() = 0;
    virtual DWORD ProcessId() = 0;
    // The process's complete command line, program path included.
    virtual CString CommandLine() = 0;
    virtual CString ProgramPath() = 0;
    // Starts the program through the shell with the verb "runas".
    virtual HRESULT RunAs(const CString& program, const CString& parameters) = 0;
};

IElevationSystem& SystemElevation();

// 1 when already an administrator (nothing done), 0 when an elevated copy was
// started, else the system error as HRESULT.
HRESULT RelaunchElevated(IElevationSystem& system = SystemElevation());
