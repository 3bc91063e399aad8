// The game tracker's one object: fingerprint requests, each on a worker of its
// own, and the fingerprints made so far, by process instance.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "plugins/gametracker/DetailsAbstractHandler.h"

class GameDetails {
public:
    GameDetails();
    // Waits for every running request to make its callback.
    ~GameDetails();
    GameDetails(const GameDetails&) = delete;
    GameDetails& operator=(const GameDetails&) = delete;

    // Replaces the handler chain with a new one.
    void CreateHandlers();
    // Parses the request document and starts its worker; 'requestId' receives its id.
    // Text that does not parse: E_INVALIDARG; no nonzero "src\pid": E_INVALIDARG, no id used.
    HRESULT QueueFingerprint(const wchar_t* request, ICorvixScriptDllContext* context, int& requestId);

    // What a request asks for, from its document.
    struct Request {
        DWORD processId = 0;
        uint32_t width = 0, height = 0, flags = 0;
        CString title, gapiType;
        uint64_t window = 0;
    };

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    void ProcessRequest(int requestId, const Request& request, ComPtr<ICorvixScriptDllContext> context);
    // Joins and drops the workers that have made their callbacks; under the thread-list lock.
    void DropEndedWorkers();

    CriticalSection m_cacheLock;
    std::vector<GameFingerprintDetails> m_cache;
    std::unique_ptr<DetailsAbstractHandler> m_handlers;
    int m_nextRequestId = 0;
    CriticalSection m_threadsLock;
    std::vector<Worker> m_threads;
};
