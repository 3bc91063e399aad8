// Moves a file to the recycle bin through the shell's file operation, without
// dialogs, and never deletes it for good.
#pragma once

#include <windows.h>

#include "platform/String.h"

// The first failing step's result; E_ABORT when the shell could only have
// deleted the file for good (the file stays).
HRESULT MoveToRecycleBin(const CString& path);
