#pragma once

#include <objbase.h>

namespace standin {
// The file-information object: journals the paths it is asked about and answers
// the scripted "answer" text, else "file:" and the path.
HRESULT CreateFileInformation(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
