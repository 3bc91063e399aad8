// The programs a page may start: ShellExecute and RunProcess, allowed by the
// filemanagerapps setting, and the module-wide table of started processes
// that CheckProcess and StopProcess answer from.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "interfaces/ScriptPlugin.h"
#include "platform/String.h"

// True when a non-empty entry of the comma-separated list is the full path
// itself (case-sensitive); a relative path, and .bat and .cmd files, never match.
bool AllowListMatches(const wchar_t* allowList, const CString& path);

// A command line's program: the text in its first pair of quotes when it
// begins with one, else the text up to the first blank or tab; 'rest' gets what follows.
CString ProgramPartOf(const CString& commandLine, CString& rest);
// The arguments of a text split as programs split them, each quoted again, joined by blanks.
CString QuotedArguments(const CString& arguments);
// The quoted program and its quoted arguments.
CString BuildCommandLine(const CString& program, const CString& arguments);

// "name:value" pieces separated by "&"; a later name replaces an earlier value.
std::map<CString, CString> ParseProcessOptions(const wchar_t* options);

// The replies of the four verbs.
CString ShellExecuteCommand(const wchar_t* file, const wchar_t* parameters);
CString RunProcessCommand(ICorvixScriptDllContext* context, BSTR* arguments, UINT count);
CString CheckProcessCommand(BSTR* arguments, UINT count);
CString StopProcessCommand(BSTR* arguments, UINT count);

// Ends every listed process; at process exit the page contexts are left
// unreleased, their host may be gone.
void EndListedProcesses(bool processExiting);
