#include "html/AsyncDownloader.h"

#include <atomic>
#include <map>
#include <new>

#include "core/PageOrigin.h"
#include "core/StringHelpers.h"
#include "platform/HResult.h"

// What WinINet's status callback reaches for one download. WinINet may still
// report on a request after it was closed (a cancelled read completes late), so
// the callback finds it by id in a process-wide table, which keeps it until the
// request's closing notice.
struct CAsyncDownloader::Transfer {
    DWORD_PTR id = 0;
    UniqueHandle completion;  // auto reset
    std::atomic<HINTERNET> request{nullptr};
    DWORD_PTR result = 0;     // of the last completed call
    DWORD error = 0;
    bool handedOver = false;  // WinINet holds a handle with this id, or will
    INTERNET_BUFFERSW buffers{};
    CDownloadBody body;
};

namespace {

using TransferTable = std::map<DWORD_PTR, std::shared_ptr<CAsyncDownloader::Transfer>>;

struct Transfers {
    CriticalSection lock;
    TransferTable table;
    DWORD_PTR lastId = 0;
};
// Never destroyed: WinINet's threads report on closed requests until the process
// ends, also while the program's static objects are destroyed at exit.
Transfers& AllTransfers()
{
    static Transfers* const transfers = new Transfers;
    return *transfers;
}

std::shared_ptr<CAsyncDownloader::Transfer> FindTransfer(DWORD_PTR id)
{
    Transfers& all = AllTransfers();
    ScopedLock lock(all.lock);
    const auto found = all.table.find(id);
    return found != all.table.end() ? found->second : nullptr;
}

void ForgetTransfer(DWORD_PTR id)
{
    Transfers& all = AllTransfers();
    ScopedLock lock(all.lock);
    all.table.erase(id);
}

bool IsWebAddress(const CString& url)
{
    return StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://");
}

HRESULT FromWin32(DWORD error)
{
    return HRESULT_FROM_WIN32(error);
}

} // namespace

// ---- Body ----

HRESULT CDownloadBody::Reset(DWORD bufferSize)
{
    return ComBoundary([&] {
        Clear();
        m_current.resize(bufferSize);
        return S_OK;
    });
}

void CDownloadBody::Commit(DWORD count)
{
    m_used += count;
    if (m_used < m_current.size()) return;
    // The full buffer joins the list as it is; reading goes on in a new one.
    const size_t size = m_current.size();
    m_full.push_back(std::move(m_current));
    m_current.resize(size);
    m_fullBytes += m_used;
    m_used = 0;
}

HRESULT CDownloadBody::Join(std::vector<BYTE>& out) const
{
    return ComBoundary([&] {
        out.resize(size_t(Size()));
        BYTE* next = out.data();
        for (const std::vector<BYTE>& full : m_full) next = std::copy(full.begin(), full.end(), next);
        std::copy(m_current.begin(), m_current.begin() + m_used, next);
        return S_OK;
    });
}

void CDownloadBody::Clear()
{
    m_full.clear();
    m_fullBytes = 0;
    m_used = 0;
}

// ---- Downloader ----

CAsyncDownloader::CAsyncDownloader() : CAMThread2(TRUE, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE) {}

CAsyncDownloader::~CAsyncDownloader()
{
    Stop();
}

HRESULT CAsyncDownloader::Start(const wchar_t* url, IAsyncDownloaderCB* callback, const wchar_t* userAgent,
                                int pieceMode, DWORD bufferSize)
{
    ScopedLock lock(m_downloadLock);
    Stop();
    RETURN_HR_IF(E_POINTER, !url || !callback || !userAgent);
    RETURN_HR_IF(E_INVALIDARG, bufferSize == 0);
    m_url = url;
    m_userAgent = userAgent;
    RETURN_HR_IF(E_INVALIDARG, m_url.IsEmpty() || m_userAgent.IsEmpty() || !IsWebAddress(m_url));
    RETURN_HR_IF(E_ACCESSDENIED, !m_onlyOrigin.IsEmpty() && PageOriginOf(m_url) != m_onlyOrigin);
    m_callback = callback;
    m_pieceMode = pieceMode;

    const HRESULT made = ComBoundary([&] {
        auto transfer = std::make_shared<Transfer>();
        RETURN_IF_FAILED(transfer->body.Reset(bufferSize));
        transfer->completion.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        RETURN_HR_IF(E_FAIL, !transfer->completion);
        Transfers& all = AllTransfers();
        ScopedLock tableLock(all.lock);
        transfer->id = ++all.lastId;
        all.table[transfer->id] = transfer;
        m_transfer = std::move(transfer);
        return S_OK;
    });
    if (FAILED(made)) {
        Stop();
        return made;
    }
    if (!m_stopEvent) m_stopEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_stopEvent) {
        Stop();
        return E_FAIL;
    }
    ResetEvent(m_stopEvent.Get());

    m_session.Reset(InternetOpenW(m_userAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC));
    if (!m_session || InternetSetStatusCallbackW(m_session.Get(), &StatusCallback) == INTERNET_INVALID_STATUS_CALLBACK ||
        !Create()) {
        Stop();
        return E_FAIL;
    }
    return S_OK;
}

void CAsyncDownloader::Stop()
{
    ScopedLock lock(m_downloadLock);
    if (m_stopEvent) SetEvent(m_stopEvent.Get());
    Close(0);
    if (m_transfer) {
        if (HINTERNET request = m_transfer->request.exchange(nullptr)) InternetCloseHandle(request);
        // Without a handle of WinINet no closing notice will come for it.
        if (!m_transfer->handedOver) ForgetTransfer(m_transfer->id);
        m_transfer.reset();
    }
    if (m_session) {
        InternetSetStatusCallbackW(m_session.Get(), nullptr);
        m_session.Reset();
    }
    m_callback.Reset();
}

void CALLBACK CAsyncDownloader::StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length)
{
    const std::shared_ptr<Transfer> transfer = FindTransfer(context);
    if (!transfer) return;
    const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
    switch (status) {
    case INTERNET_STATUS_HANDLE_CREATED:
        if (result && length >= sizeof(*result)) transfer->request = reinterpret_cast<HINTERNET>(result->dwResult);
        break;
    case INTERNET_STATUS_REQUEST_COMPLETE:
        if (!result || length < sizeof(*result)) break;
        transfer->result = result->dwResult;
        transfer->error = result->dwError;
        SetEvent(transfer->completion.Get());
        break;
    case INTERNET_STATUS_HANDLE_CLOSING: {
        const HINTERNET closing = info && length >= sizeof(HINTERNET) ? *static_cast<const HINTERNET*>(info) : nullptr;
        const HINTERNET request = transfer->request;
        if (!request || closing == request) ForgetTransfer(context);
        break;
    }
    default:
        break;
    }
}

bool CAsyncDownloader::WaitForCompletion(Transfer& transfer)
{
    const HANDLE waits[] = {m_stopEvent.Get(), transfer.completion.Get()};
    return WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

bool CAsyncDownloader::Stopping() const
{
    return WaitForSingleObject(m_stopEvent.Get(), 0) == WAIT_OBJECT_0;
}

void CAsyncDownloader::Report(HRESULT result)
{
    if (m_callback && !Stopping()) m_callback->OnResult(result);
}

HINTERNET CAsyncDownloader::Open(Transfer& transfer)
{
    ResetEvent(transfer.completion.Get());
    HINTERNET request = InternetOpenUrlW(m_session.Get(), m_url, nullptr, 0, kDownloadFlags, transfer.id);
    const DWORD error = request ? ERROR_SUCCESS : GetLastError();
    transfer.handedOver = request || error == ERROR_IO_PENDING;
    if (request) {
        transfer.request = request;
    } else if (error != ERROR_IO_PENDING) {
        Report(FromWin32(error));
        return nullptr;
    } else {
        if (!WaitForCompletion(transfer)) return nullptr;
        if (!transfer.result) {
            Report(FromWin32(transfer.error));
            return nullptr;
        }
        request = transfer.request;
        if (!request) transfer.request = request = reinterpret_cast<HINTERNET>(transfer.result);
    }

    // Redirects are followed by WinINet: the address it ended at must still be a
    // web address, and a redirect it did not follow must not pass for the body.
    wchar_t finalUrl[INTERNET_MAX_URL_LENGTH] = {};
    DWORD size = sizeof(finalUrl);
    wchar_t location[INTERNET_MAX_URL_LENGTH] = {};
    DWORD locationSize = sizeof(location);
    const bool unfollowed = HttpQueryInfoW(request, HTTP_QUERY_LOCATION, location, &locationSize, nullptr) &&
                            wcschr(location, L':') && !IsWebAddress(location);
    if (!InternetQueryOptionW(request, INTERNET_OPTION_URL, finalUrl, &size) || !IsWebAddress(finalUrl) || unfollowed) {
        Report(FromWin32(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
        return nullptr;
    }
    if (!m_onlyOrigin.IsEmpty() && PageOriginOf(finalUrl) != m_onlyOrigin) {
        Report(E_ACCESSDENIED);
        return nullptr;
    }
    if (!m_pieceMode) {
        // A body announced longer than the bound is refused before reading.
        wchar_t length[32] = {};
        DWORD lengthSize = sizeof(length);
        if (HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, length, &lengthSize, nullptr) &&
            _wcstoui64(length, nullptr, 10) > m_bodyLimit) {
            Report(FromWin32(ERROR_FILE_TOO_LARGE));
            return nullptr;
        }
    }
    return request;
}

void CAsyncDownloader::Read(Transfer& transfer, HINTERNET request)
{
    CDownloadBody& body = transfer.body;
    for (;;) {
        INTERNET_BUFFERSW& buffers = transfer.buffers;
        buffers = INTERNET_BUFFERSW{};
        buffers.dwStructSize = sizeof(buffers);
        buffers.lpvBuffer = body.FreeSpace();
        buffers.dwBufferLength = body.FreeLength();
        ResetEvent(transfer.completion.Get());
        if (!InternetReadFileExW(request, &buffers, IRF_ASYNC, transfer.id)) {
            const DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING) return Report(FromWin32(error));
            if (!WaitForCompletion(transfer)) return;
            if (!transfer.result) {
                const LONG code = LONG(transfer.error);
                return Report(code <= 0 ? HRESULT(code) : FromWin32(transfer.error));
            }
        }
        const DWORD bytes = buffers.dwBufferLength;
        if (!bytes) break;
        if (m_pieceMode) {
            if (Stopping()) return;
            m_callback->OnData(body.Start(), bytes);
            continue;
        }
        body.Commit(bytes);
        if (body.Size() > m_bodyLimit) return Report(FromWin32(ERROR_FILE_TOO_LARGE));
    }

    if (HINTERNET own = transfer.request.exchange(nullptr)) InternetCloseHandle(own);
    if (!m_pieceMode) {
        std::vector<BYTE> whole;
        if (FAILED(body.Join(whole))) return Report(E_OUTOFMEMORY);
        if (Stopping()) return;
        m_callback->OnData(whole.empty() ? nullptr : whole.data(), DWORD(whole.size()));
    }
    body.Clear();
}

DWORD CAsyncDownloader::ThreadProc()
{
    const std::shared_ptr<Transfer> transfer = m_transfer;
    if (HINTERNET request = Open(*transfer)) Read(*transfer, request);
    m_callback.Reset();
    return 0;
}

// ---- Holder ----

HRESULT CAsyncDownloaderUnk::Create(ComPtr<CAsyncDownloaderUnk>& place)
{
    place.Reset();
    CAsyncDownloaderUnk* created = new (std::nothrow) CAsyncDownloaderUnk;
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}
