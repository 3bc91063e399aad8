#include "core/ReadOnlyFile.h"

HRESULT RefuseReadOnlyFile(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    return readOnly ? HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) : S_OK;
}
