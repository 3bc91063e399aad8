// The program's word "keptshow": a show kept as a value beside "Placements"
// under a settings key (one that could not be read, or another studio's) is
// written to a file that File > Load presentation... opens.
//
//     CorvixMavren.exe keptshow "<value>" <file>
//
// The value is named as the studio's box names it, with its key
// ("HKEY_CURRENT_USER\SOFTWARE\...\Placements (...)"), or alone, under the key
// of the studio's settings.
#pragma once

#include <vector>

#include "app/KRCommandLine.h"
#include "platform/String.h"

struct KeptShowResult {
    enum Code { kLoads = 0, kFailed = 1, kUsage = 2, kNeedsMending = 3 };
    Code code = kFailed;
    CString words;  // what the user is told
};

// The value's bytes into 'file': a show that loads as the studio would save it,
// anything else as it is stored (a text as UTF-8) for the user to mend.
// 'studioKey' is the key under HKEY_CURRENT_USER a value named alone is read from.
KeptShowResult WriteKeptShowToFile(const CString& value, const CString& file, const CString& studioKey);

// When the words hold "keptshow": runs it with the two words after it, says the
// result on the console the program was started from, and gives the exit code.
bool RunKeptShowWord(const std::vector<CKRCommandLine::Word>& words, const CString& studioKey, int& exitCode);
