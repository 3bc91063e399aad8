// The command that writes a kept show to a file, whole and on one line, as a
// user runs it here: from Linux through the project's script when the program
// runs under Wine (the README's form), else the program itself.
#pragma once

#include "platform/String.h"

struct KeptShowCommand {
    CString command;      // the line to run
    CString file;         // the file it writes, with its folder, as the studio names it
};

// The Linux name of a path when the program runs under Wine; empty on Windows.
CString LinuxNameOf(const CString& path);
// A file's full name, its folder included, and its Linux name beside it under Wine.
CString FullFileName(const CString& file);

// 'value' is the kept value's full name, its key included; the file goes to
// the program's folder, 'programFolder'.
KeptShowCommand MakeKeptShowCommand(const CString& value, const CString& programFolder);
