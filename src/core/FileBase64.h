// A whole file as standard Base64 text ("=" padding, no line breaks) in a BSTR,
// as pages ask for files. The bytes are read with one read and encoded straight
// into the reply's characters: a large file's text is made once, in place.
#pragma once

#include <windows.h>
#include <oleauto.h>

// S_OK with the text. S_FALSE with a null text when the file cannot be opened
// (for reading, shared for reading), is empty or larger than 0x7FFFFFFF bytes,
// or cannot be read completely. E_OUTOFMEMORY when the memory is lacking.
HRESULT ReadFileAsBase64(const wchar_t* path, BSTR* text);

// The same as the reply of a page's call: the text, or a null text (VT_BSTR)
// where the file gives none; only a lack of memory fails.
inline HRESULT ReplyFileAsBase64(const wchar_t* path, VARIANT* result)
{
    BSTR text = nullptr;
    const HRESULT read = ReadFileAsBase64(path, &text);
    if (FAILED(read)) return read;
    result->vt = VT_BSTR;
    result->bstrVal = text;
    return S_OK;
}
