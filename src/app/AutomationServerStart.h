// The program's duties as a COM local server that need no studio start-up:
// "/RegServer" and "/UnregServer" (machine-wide), and a start by COM
// ("-Embedding" or "-Automation"), which serves clients without a window of its
// own and ends when its last object and lock are gone.
#pragma once

#include <windows.h>

// True when the command line names one of these duties; it has then been done
// and 'exitCode' is the process's exit code.
bool RunServerCommandLine(const wchar_t* commandLine, int& exitCode);
