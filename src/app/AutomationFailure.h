// The words a failed automation call carries to its client: which member, with
// which name or arguments, and what was wrong, followed by the code.
#pragma once

#include <windows.h>

#include "platform/String.h"

struct AutomationCall {
    enum Kind { kRead, kWrite, kCommand, kObject };
    Kind kind;
    const wchar_t* member;    // "Property", "CallFunc", "VideoItem", "Interface", ...
    const wchar_t* name;      // the property, command or interface id; may be null
    const wchar_t* argument;  // the written value or the command's arguments; may be null
};

// "Property \"version\" (read): <reason> (0x8000FFFF)". Without a reason of the
// caller's, the usual one of the code (unknown name, access, arguments, the
// system's words).
CString DescribeAutomationFailure(HRESULT hr, const AutomationCall& call, const wchar_t* reason = nullptr);

// Reports a failed call through the thread's error object (ISupportErrorInfo)
// with the description above; returns 'hr'.
HRESULT ReportAutomationFailure(HRESULT hr, REFIID iid, const AutomationCall& call, const wchar_t* reason = nullptr);
