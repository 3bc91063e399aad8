#include "mainwindow/FileVersion.h"

#include <cstring>
#include <vector>

CString GetFileVersionString(HMODULE module, const wchar_t* name)
{
    if (!module) module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* locked = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    if (!locked || size == 0 || !name) return CString();
    // A copy of our own: the query may write into the block it is given.
    std::vector<BYTE> block(size);
    std::memcpy(block.data(), locked, size);

    const BYTE* translation = nullptr;
    UINT length = 0;
    CString query;
    if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", (void**)&translation, &length) && length == 4)
        query.Format(L"\\StringFileInfo\\%02X%02X%02X%02X\\%s", translation[1], translation[0], translation[3],
                     translation[2], name);
    else
        query.Format(L"\\StringFileInfo\\%04X04B0\\%s", unsigned(::GetUserDefaultLangID()), name);
    const wchar_t* value = nullptr;
    if (!::VerQueryValueW(block.data(), query, (void**)&value, &length) || !value) return CString();
    return CString(value);
}

CString FormatVersionText(const wchar_t* text)
{
    CString version(text);
    version.Replace(L",", L".");
    version.Remove(L' ');
    return version;
}
