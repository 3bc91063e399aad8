// CAsyncDownloader: fetches one web address on a worker thread with WinINet and
// reports through IAsyncDownloaderCB: the body (whole at the end, or piece by
// piece) or a failure code. CAsyncDownloaderUnk makes one reference counted.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/AMThread2.h"
#include "platform/ComPtr.h"
#include "platform/ComUuid.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "platform/Unknown.h"

struct IAsyncDownloaderCB : public IUnknown {
    // The body, or one piece of it; null bytes and 0 for an empty body.
    virtual HRESULT STDMETHODCALLTYPE OnData(const BYTE* bytes, DWORD count) = 0;  // 3
    // A failure; success is only ever reported through OnData.
    virtual HRESULT STDMETHODCALLTYPE OnResult(HRESULT result) = 0;                // 4
};
CORVIX_DECLARE_UUID(IAsyncDownloaderCB, "3F0C1D52-8B57-4F4E-9A0B-6D2E51C7A8F3")

// A body read into fixed-size buffers and joined once at the end.
class CDownloadBody {
public:
    // An empty body reading 'bufferSize' bytes at a time; E_OUTOFMEMORY.
    HRESULT Reset(DWORD bufferSize);
    BYTE* FreeSpace() { return m_current.data() + m_used; }
    DWORD FreeLength() const { return DWORD(m_current.size()) - m_used; }
    // Counts 'count' bytes read into the free space; a full buffer joins the full ones.
    void Commit(DWORD count);
    // Whole-body mode: the bytes read so far.
    uint64_t Size() const { return m_fullBytes + m_used; }
    // The full buffers and then the current bytes, in one block.
    HRESULT Join(std::vector<BYTE>& out) const;
    void Clear();

    // Piece mode: the piece just read, after which reading starts at the buffer's start again.
    const BYTE* Start() const { return m_current.data(); }
    DWORD Used() const { return m_used; }
    void Rewind() { m_used = 0; }

private:
    std::vector<BYTE> m_current;
    DWORD m_used = 0;
    std::vector<std::vector<BYTE>> m_full;
    uint64_t m_fullBytes = 0;
};

struct InternetHandleTraits {
    using Type = HINTERNET;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { InternetCloseHandle(h); }
};
using UniqueInternetHandle = UniqueResource<InternetHandleTraits>;

class CAsyncDownloader : public CAMThread2 {
public:
    // What a whole body may hold unless the owner sets another bound.
    static constexpr uint64_t kDefaultBodyLimit = 64ull << 20;
    // The flags of every download: reload, no cache write, no-cache pragma,
    // binary; and none of the user's cookies and no logon, as the fetch is a page's.
    static constexpr DWORD kDownloadFlags = 0x84000102 | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH;

    CAsyncDownloader();
    ~CAsyncDownloader() override;

    // Stops a running download, then starts 'url' (http or https only, else
    // E_INVALIDARG; of m_onlyOrigin when that is set) reporting to 'callback'.
    // E_POINTER for a null argument, E_INVALIDARG for a buffer size of 0 or an
    // empty text, E_FAIL when WinINet or the thread cannot start.
    HRESULT Start(const wchar_t* url, IAsyncDownloaderCB* callback, const wchar_t* userAgent, int pieceMode,
                  DWORD bufferSize);
    // Ends a running download without a callback and frees what it held; safe at any time.
    void Stop();
    bool IsRunning() const { return ThreadRunning(); }
    DWORD ThreadProc() override;

    // The largest whole body delivered; a longer one fails with ERROR_FILE_TOO_LARGE.
    uint64_t m_bodyLimit = kDefaultBodyLimit;
    // Non-empty: the origin (PageOriginOf) that the address must have, else Start
    // answers E_ACCESSDENIED, and that a redirect must keep, else the download
    // fails with E_ACCESSDENIED.
    CString m_onlyOrigin;

    // One download's share with WinINet's status callback.
    struct Transfer;

private:
    static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD length);
    // Waits for WinINet's completion of the pending call; false when stopped.
    bool WaitForCompletion(Transfer& transfer);
    // Opens the address; the request handle, or null once a failure was reported or the download stopped.
    HINTERNET Open(Transfer& transfer);
    // Reads the body and delivers it; a failure is reported.
    void Read(Transfer& transfer, HINTERNET request);
    // A download being stopped reports nothing more.
    bool Stopping() const;
    void Report(HRESULT result);

    CriticalSection m_downloadLock;
    UniqueHandle m_stopEvent;
    CString m_url, m_userAgent;
    ComPtr<IAsyncDownloaderCB> m_callback;
    int m_pieceMode = 0;
    UniqueInternetHandle m_session;
    // What the status callback touches; it stays alive until WinINet's closing notice.
    std::shared_ptr<Transfer> m_transfer;
};

class CAsyncDownloaderUnk : public IUnknown, public CUnknown {
public:
    // A new holder with a reference in 'place'; E_OUTOFMEMORY.
    static HRESULT Create(ComPtr<CAsyncDownloaderUnk>& place);
    CORVIX_DECLARE_IUNKNOWN

    CAsyncDownloader m_downloader;  // destroyed (and so stopped) with the holder

private:
    CAsyncDownloaderUnk() : CUnknown(L"async downloader", nullptr) {}
};
