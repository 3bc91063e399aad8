#include "plugins/gametracker/GameDetails.h"

#include <system_error>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "plugins/gametracker/ProcessInspection.h"

namespace {

FILETIME ToFileTime(uint64_t value) { return FILETIME{DWORD(value), DWORD(value >> 32)}; }

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

HRESULT ReadRequest(const wchar_t* text, GameDetails::Request& request)
{
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(BStr(text)));
    request.processId = DWORD(ParseULong(document.GetAttributeValue(L"src\\pid", L"0")));
    RETURN_HR_IF(E_INVALIDARG, request.processId == 0);
    request.width = uint32_t(ParseULong(document.GetAttributeValue(L"src\\width", L"0")));
    request.height = uint32_t(ParseULong(document.GetAttributeValue(L"src\\height", L"0")));
    request.flags = uint32_t(ParseULong(document.GetAttributeValue(L"src\\flags", L"0")));
    request.title = document.GetAttributeValue(L"src\\wndname");
    request.gapiType = document.GetAttributeValue(L"src\\GapiType");
    request.window = ParseUInt64(document.GetAttributeValue(L"src\\hwnd", L"0"));
    return S_OK;
}

} // namespace

GameDetails::GameDetails() { CreateHandlers(); }

GameDetails::~GameDetails()
{
    ScopedLock hold(m_threadsLock);
    for (Worker& worker : m_threads)
        if (worker.thread.joinable()) worker.thread.join();
    m_handlers.reset();
}

void GameDetails::CreateHandlers()
{
    m_handlers.reset();
    m_handlers = CreateHandlerChain();
}

void GameDetails::DropEndedWorkers()
{
    std::erase_if(m_threads, [](Worker& worker) {
        if (!worker.ended->load()) return false;
        worker.thread.join();
        return true;
    });
}

HRESULT GameDetails::QueueFingerprint(const wchar_t* request, ICorvixScriptDllContext* context, int& requestId)
{
    Request values;
    const HRESULT loaded = ReadRequest(request, values);
    if (FAILED(loaded)) return loaded;
    ScopedLock hold(m_threadsLock);
    DropEndedWorkers();
    Worker worker{std::thread(), std::make_shared<std::atomic<bool>>(false)};
    const int id = m_nextRequestId;
    auto run = [this, id, values, ended = worker.ended, caller = ComPtr<ICorvixScriptDllContext>(context)]() mutable {
        // The context may reach its caller through COM: the worker joins the free-threaded
        // apartment and lets go of the context before it leaves.
        const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        try {
            ProcessRequest(id, values, std::move(caller));
        } catch (const std::bad_alloc&) {
            // The request is dropped; the plug-in stays.
        }
        if (SUCCEEDED(com)) ::CoUninitialize();
        ended->store(true);
    };
    try {
        worker.thread = std::thread(std::move(run));
    } catch (const std::system_error&) {
        return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
    }
    m_threads.push_back(std::move(worker));
    requestId = m_nextRequestId++;
    return loaded;
}

void GameDetails::ProcessRequest(int requestId, const Request& request, ComPtr<ICorvixScriptDllContext> context)
{
    CString fingerprint, hashes;
    // Held until the callback: the id stays this process's for the whole request.
    const UniqueHandle process = OpenRunningProcess(request.processId);
    const CString imagePath = GetProcessImagePath(process.Get());
    const FILETIME started = ToFileTime(GetProcessStartupTime(process.Get()));
    if (!imagePath.IsEmpty()) {
        ScopedLock hold(m_cacheLock);
        const GameFingerprintDetails* found = nullptr;
        for (const GameFingerprintDetails& cached : m_cache)
            if (cached.ProcessId == request.processId && SameTime(cached.StartTime, started)) {
                found = &cached;
                break;
            }
        if (!found) {
            GameFingerprintDetails details;
            details.ProcessId = request.processId;
            details.StartTime = started;
            details.fileex.FullPath = imagePath;
            details.gameex.Width = request.width;
            details.gameex.Height = request.height;
            details.gameex.Flags = request.flags;
            details.game.Title = request.title;
            details.game.GapiType = request.gapiType;
            details.WindowHandle = request.window;
            if (m_handlers) m_handlers->Handle(details, process.Get());
            m_cache.push_back(details);
            found = &m_cache.back();
        }
        fingerprint = found->ToJSON();
        hashes = found->HashesToJSON();
    }
    // The context's break event is not waited on; a place is given for it all the
    // same, as the program's proxies of outside contexts require one.
    HANDLE breakEvent = nullptr;
    if (context && context->IsValid(&breakEvent) == S_OK) {
        BStr id(FormatString(L"%d", requestId)), json(fingerprint), hashText(hashes);
        BSTR arguments[] = {id.Get(), json.Get(), hashText.Get()};
        context->Callback(L"GameFingerprint", arguments, 3);
    }
}
