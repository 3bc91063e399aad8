#include "core/FileStream.h"

#include <new>

#include "platform/HResult.h"

CFileStream::CFileStream(UniqueHandle file, DWORD mode)
    : CUnknown(L"file stream", nullptr), m_file(std::move(file)), m_mode(mode)
{
}

HRESULT CFileStream::Open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD attributes,
                          DWORD mode, ComPtr<CFileStream>& stream)
{
    stream.Reset();
    RETURN_HR_IF_NULL(E_POINTER, path);
    UniqueHandle file(CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr));
    RETURN_LAST_ERROR_IF(!file);
    CFileStream* created = new (std::nothrow) CFileStream(std::move(file), mode);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    stream = created;
    return S_OK;
}

HRESULT CFileStream::OpenForReading(const wchar_t* path, ComPtr<CFileStream>& stream)
{
    return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, STGM_READ, stream);
}

HRESULT CFileStream::CreateForWriting(const wchar_t* path, DWORD attributes, ComPtr<CFileStream>& stream)
{
    return Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, attributes, STGM_WRITE, stream);
}

HRESULT CFileStream::Flush()
{
    RETURN_LAST_ERROR_IF(!FlushFileBuffers(m_file.Get()));
    return S_OK;
}

HRESULT CFileStream::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(IStream) || iid == __uuidof(ISequentialStream))
        return GetInterface(static_cast<IStream*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CFileStream::Read(void* buffer, ULONG size, ULONG* read)
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, buffer);
    DWORD done = 0;
    const BOOL ok = ReadFile(m_file.Get(), buffer, size, &done, nullptr);
    if (read) *read = done;
    RETURN_LAST_ERROR_IF(!ok);
    return S_OK;
}

HRESULT CFileStream::Write(const void* buffer, ULONG size, ULONG* written)
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, buffer);
    DWORD done = 0;
    const BOOL ok = WriteFile(m_file.Get(), buffer, size, &done, nullptr);
    if (written) *written = done;
    RETURN_LAST_ERROR_IF(!ok);
    return done == size ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT CFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position)
{
    RETURN_HR_IF(STG_E_INVALIDFUNCTION, origin > STREAM_SEEK_END);
    // The stream origins have the values of FILE_BEGIN, FILE_CURRENT and FILE_END.
    LARGE_INTEGER reached = {};
    RETURN_LAST_ERROR_IF(!SetFilePointerEx(m_file.Get(), move, &reached, origin));
    if (position) position->QuadPart = ULONGLONG(reached.QuadPart);
    return S_OK;
}

HRESULT CFileStream::SetSize(ULARGE_INTEGER size)
{
    LARGE_INTEGER here = {}, zero = {}, end = {};
    end.QuadPart = LONGLONG(size.QuadPart);
    RETURN_LAST_ERROR_IF(!SetFilePointerEx(m_file.Get(), zero, &here, FILE_CURRENT));
    RETURN_LAST_ERROR_IF(!SetFilePointerEx(m_file.Get(), end, nullptr, FILE_BEGIN));
    const BOOL ok = SetEndOfFile(m_file.Get());
    const HRESULT result = ok ? S_OK : HResultFromLastError();
    SetFilePointerEx(m_file.Get(), here, nullptr, FILE_BEGIN);
    return result;
}

HRESULT CFileStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT CFileStream::Commit(DWORD) { return Flush(); }

HRESULT CFileStream::Revert() { return STG_E_INVALIDFUNCTION; }

HRESULT CFileStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT CFileStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT CFileStream::Stat(STATSTG* stat, DWORD)
{
    RETURN_HR_IF_NULL(STG_E_INVALIDPOINTER, stat);
    *stat = {};
    LARGE_INTEGER size = {};
    RETURN_LAST_ERROR_IF(!GetFileSizeEx(m_file.Get(), &size));
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = ULONGLONG(size.QuadPart);
    stat->grfMode = m_mode;
    return S_OK;
}

HRESULT CFileStream::Clone(IStream** clone)
{
    if (clone) *clone = nullptr;
    return E_NOTIMPL;
}
