#include "core/FileBase64.h"

#include <memory>
#include <new>

#include "core/Base64Codec.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

HRESULT ReadFileAsBase64(const wchar_t* path, BSTR* text)
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    *text = nullptr;
    UniqueHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 1 || size.QuadPart > 0x7FFFFFFF) return S_FALSE;
    const size_t length = size_t(size.QuadPart);
    // Not cleared first: the read fills every byte or the file is refused.
    const std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[length]);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, bytes.get());
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.get(), DWORD(length), &read, nullptr) || read != length) return S_FALSE;

    const size_t characters = CBase64Codec::GetEncodedLength(length);
    RETURN_HR_IF(E_OUTOFMEMORY, characters > 0xFFFFFFF0u);
    BSTR encoded = ::SysAllocStringLen(nullptr, UINT(characters));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, encoded);
    size_t written = characters;
    const HRESULT hr = CBase64Codec().EncodeBlock(bytes.get(), length, encoded, &written);
    if (FAILED(hr)) {
        ::SysFreeString(encoded);
        return hr;
    }
    *text = encoded;
    return S_OK;
}
