#include "mainwindow/FailureWords.h"

namespace {

struct FailureWordsRow {
    HRESULT hr;
    const wchar_t* words;
};

// The codes the studio's file and address roads answer, in the user's terms:
// the system's words for them name no file or say nothing ("Unspecified error").
constexpr FailureWordsRow kFailureWords[] = {
    {HRESULT(0x8007000D), L"the file is not a presentation"},
    {HRESULT(0x80070002), L"the file does not exist"},
    {HRESULT(0x80070003), L"its folder does not exist"},
    {HRESULT(0x80070005), L"access to it was denied"},
    {HRESULT(0x80070020), L"another program is using the file"},
    {HRESULT(0x80070070), L"the disk is full"},
    {HRESULT(0x80070483), L"no program is set to open such a file"},
    {HRESULT(0x8000FFFF), L"no scene is shown to add it to"},
    {E_FAIL, L"the studio could not use it"},
};

} // namespace

CString FailureWords(HRESULT hr)
{
    for (const FailureWordsRow& row : kFailureWords)
        if (row.hr == hr) return row.words;
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(hr),
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    CString words = length ? CString(text) : CString(L"an unknown error");
    if (text) ::LocalFree(text);
    // The system's sentence without its line end and full stop, to sit inside ours.
    words.TrimRight(L" \t\r\n.");
    return words.IsEmpty() ? CString(L"an unknown error") : words;
}

HRESULT WhyFileNotAdded(const wchar_t* file, HRESULT hr)
{
    if (!file || ::GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) return hr;
    return HRESULT_FROM_WIN32(::GetLastError());
}
