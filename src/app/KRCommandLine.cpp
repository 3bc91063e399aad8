#include "app/KRCommandLine.h"

#include <shellapi.h>

void CCommandLineInfo::ParseParam(const wchar_t* param, BOOL flag, BOOL)
{
    if (!flag) return;
    const CString word(param);
    if (!word.CompareNoCase(L"Regserver") || !word.CompareNoCase(L"Register"))
        m_nShellCommand = AppRegister;
    else if (!word.CompareNoCase(L"Unregserver") || !word.CompareNoCase(L"Unregister"))
        m_nShellCommand = AppUnregister;
    else if (!word.CompareNoCase(L"Automation"))
        m_bRunAutomated = true;
    else if (!word.CompareNoCase(L"Embedding"))
        m_bRunEmbedded = true;
}

void CKRCommandLine::ParseParam(const wchar_t* param, BOOL flag, BOOL last)
{
    m_words.push_back({CString(param), flag != FALSE, last != FALSE});
}

void ParseCommandLine(CCommandLineInfo& info, const wchar_t* commandLine)
{
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine ? commandLine : L"", &count);
    if (!words) return;
    for (int i = 1; i < count; ++i) {
        const wchar_t* word = words[i];
        const bool flag = word[0] == L'-' || word[0] == L'/';
        info.ParseParam(flag ? word + 1 : word, flag, i == count - 1);
    }
    LocalFree(words);
}
