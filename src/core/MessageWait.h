// Waits that keep dispatching the calling thread's window messages, so that a
// UI thread stays responsive (and COM calls into it proceed) while it waits.
#pragma once

#include <windows.h>

// Returns what WaitForMultipleObjects would, or WAIT_TIMEOUT. A WM_QUIT met while
// waiting is posted again so the caller's own loop still ends.
DWORD WaitWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs);
DWORD WaitWithMessageLoopSingle(HANDLE handle, DWORD timeoutMs);

// Waits for one of the handles while letting through what the waited-for work
// may itself wait on: the messages other threads send to this thread and, in a
// single-threaded apartment, the calls COM delivers to it (COM's own modal
// wait); no other posted message is dispatched. Returns what
// WaitForMultipleObjects would, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitLettingCallsThrough(DWORD count, const HANDLE* handles, DWORD timeoutMs);
