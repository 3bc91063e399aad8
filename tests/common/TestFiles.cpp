#include "common/TestFiles.h"
#include "common/Test.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "core/StringHelpers.h"

namespace {

void RemoveTree(const CString& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(folder + L"\\*", &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const CString name(entry.cFileName);
            if (name == L"." || name == L"..") continue;
            const CString path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
            else DeleteFileW(path);
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder);
}

} // namespace

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_path.Format(L"%scorvix-test-%lu-%I64u", temp, GetCurrentProcessId(), NextObjectId());
    CreateDirectoryW(m_path, nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(m_path); }

std::string ReadFileBytes(const wchar_t* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const wchar_t* path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void PrintTo(const CString& text, std::ostream* out)
{
    *out << '"' << ToUtf8(text, text.GetLength()) << '"';
}

std::ostream& operator<<(std::ostream& out, const CString& text) { return out << ToUtf8(text, text.GetLength()); }
