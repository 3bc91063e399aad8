// The program's command line as words. CCommandLineInfo is the standard reading
// (the server switches); CKRCommandLine keeps every word for start-up.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/String.h"

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, AppRegister, AppUnregister };

    virtual ~CCommandLineInfo() = default;
    // One word; 'flag' when it began with '-' or '/' (then without that character).
    virtual void ParseParam(const wchar_t* param, BOOL flag, BOOL last);

    ShellCommand m_nShellCommand = FileNew;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
};

class CKRCommandLine : public CCommandLineInfo {
public:
    struct Word {
        CString text;
        bool flag;
        bool last;
    };
    // Keeps the word; it interprets none.
    void ParseParam(const wchar_t* param, BOOL flag, BOOL last) override;

    std::vector<Word> m_words;
};

// Hands each word after the program's own to 'info', split by the runtime's rules.
void ParseCommandLine(CCommandLineInfo& info, const wchar_t* commandLine = GetCommandLineW());
