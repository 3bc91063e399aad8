// A scratch folder of its own for each test that writes files; removed afterwards.
#pragma once

#include "platform/String.h"

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const CString& Path() const { return m_path; }
    CString File(const wchar_t* name) const { return m_path + L"\\" + name; }

private:
    CString m_path;
};

// The whole content of a file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const wchar_t* path);
void WriteFileBytes(const wchar_t* path, const std::string& bytes);
