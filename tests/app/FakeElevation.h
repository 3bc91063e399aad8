// An elevation system that answers what the test sets and keeps what it was asked to start.
#pragma once

#include <vector>

#include "app/ElevatedRelaunch.h"

class CFakeElevation : public IElevationSystem {
public:
    bool administrator = false;
    CString commandLine;
    int starts = 0;
    std::vector<CString> started;  // the last start's program and parameters
    bool IsAdministrator() override { return administrator; }
    DWORD ProcessId() override { return 4242; }
    CString CommandLine() override { return commandLine; }
    CString ProgramPath() override { return L"C:\\Studio Folder\\CorvixMavren.exe"; }
    HRESULT RunAs(const CString& program, const CString& parameters) override
    {
        ++starts;
        started = {program, parameters};
        return S_OK;
    }
};
