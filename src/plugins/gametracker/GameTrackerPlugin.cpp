#include "plugins/gametracker/GameTrackerPlugin.h"

#include <cwchar>
#include <memory>
#include <utility>

#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "platform/String.h"
#include "plugins/gametracker/GameDetails.h"
#include "plugins/gametracker/ProcessInspection.h"

namespace {

constexpr wchar_t kPrefix[] = L"corvix.GameTracker.";
constexpr size_t kPrefixLength = ARRAYSIZE(kPrefix) - 1;  // 19

// The plug-in's one object; null before Init and after Destroy. A module
// unloaded with it installed destroys it in static clean-up.
std::unique_ptr<GameDetails> g_details;

CString ResultText(HRESULT result) { return FormatString(L"result:%u", unsigned(result)); }

CString Fingerprint(ICorvixScriptDllContext* context, BSTR* arguments, UINT count)
{
    if (count != 1 || !arguments || !arguments[0]) return ResultText(DISP_E_BADPARAMCOUNT);
    // Without the object or a context to answer through, nothing is started.
    if (!g_details) return ResultText(E_UNEXPECTED);
    if (!context) return ResultText(E_POINTER);
    ComPtr<ICorvixScriptDllContext> caller(context);  // the worker takes its own
    int requestId = 0;
    const HRESULT queued = g_details->QueueFingerprint(arguments[0], caller.Get(), requestId);
    return FAILED(queued) ? ResultText(queued) : FormatString(L"id:%d", requestId);
}

CString ProcessStartupTime(BSTR* arguments, UINT count)
{
    if (count != 1 || !arguments || !arguments[0]) return CString();
    unsigned processId = 0;
    if (swscanf(arguments[0], L"%u", &processId) != 1) return ResultText(E_INVALIDARG);
    const uint64_t created = GetProcessStartupTime(DWORD(processId));
    return FormatString(L"%d,%d", int32_t(created >> 32), int32_t(uint32_t(created)));
}

} // namespace

int GameTrackerInit()
{
    // A second Init replaces the object; the old one finishes its requests first.
    std::unique_ptr<GameDetails> previous = std::exchange(g_details, std::make_unique<GameDetails>());
    previous.reset();
    return 1;
}

int GameTrackerCall(ICorvixScriptDllContext* context, BSTR name, BSTR* arguments, UINT count, BSTR* reply)
{
    if (!name || !reply || wcsncmp(name, kPrefix, kPrefixLength) != 0) return 0;
    CString answer;
    const HRESULT result = ComBoundary([&] {
        const wchar_t* verb = name + kPrefixLength;
        if (wcscmp(verb, L"Fingerprint") == 0) answer = Fingerprint(context, arguments, count);
        else if (wcscmp(verb, L"ProcessStartupTime") == 0) answer = ProcessStartupTime(arguments, count);
        else answer = ResultText(DISP_E_MEMBERNOTFOUND);
        return S_OK;
    });
    if (FAILED(result)) answer = ResultText(result);
    *reply = ::SysAllocStringLen(answer.GetString(), UINT(answer.GetLength()));
    return 1;
}

void GameTrackerDestroy() { g_details.reset(); }
