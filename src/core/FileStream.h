// CFileStream: a COM stream over a file handle that the program opened and owns,
// so a document is read from and written to exactly the file that was named
// (no URL decoding) and a writer can force the bytes to the disk before it
// lets the file take the place of another.
#pragma once

#include <objidl.h>

#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/Unknown.h"

class CFileStream : public IStream, public CUnknown {
public:
    // Opens an existing file for reading (others may read it, and rename or
    // replace it, meanwhile). Win32's failure when it cannot be opened.
    static HRESULT OpenForReading(const wchar_t* path, ComPtr<CFileStream>& stream);
    // Creates the file, or empties it, for writing only through this stream;
    // 'attributes' are the file's attributes (FILE_ATTRIBUTE_NORMAL for none).
    static HRESULT CreateForWriting(const wchar_t* path, DWORD attributes, ComPtr<CFileStream>& stream);

    // Writes what the system holds of the file to the disk.
    HRESULT Flush();

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG size, ULONG* written) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override;
    // Flushes the file, whatever the flags.
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
    // The size, the stream type and the access mode; no name.
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;

private:
    CFileStream(UniqueHandle file, DWORD mode);
    static HRESULT Open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD attributes,
                        DWORD mode, ComPtr<CFileStream>& stream);

    UniqueHandle m_file;
    DWORD m_mode;  // STGM_READ or STGM_WRITE, for Stat
};
