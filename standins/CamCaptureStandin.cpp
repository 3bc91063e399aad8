// Stand-in of the camera-capture helper "Corvix.cam.exe": started with a device
// moniker and a run id, it registers a graph object in the running-object table
// as "CorvixMavrenCamCapGraph <run id>", signals the start event and ends once the
// stop event is signalled.
//
// Environment: CORVIX_CAM_JOURNAL names a file that gets one line per step
// ("args <moniker> <run id>", "pid <n>", "registered", "started", "stopped", or
// "refused <reason>"); CORVIX_CAM_MODE "exit" ends without signalling, "silent"
// never signals (and still ends on the stop event).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr size_t kMaxMoniker = 1024;

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(name, value, DWORD(std::size(value)));
    return length && length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

void Journal(const std::wstring& line)
{
    const std::wstring path = Environment(L"CORVIX_CAM_JOURNAL");
    if (path.empty()) return;
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (!file) return;
    const std::wstring text = line + L"\n";
    char bytes[4096];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes, int(sizeof(bytes)), nullptr, nullptr);
    fwrite(bytes, 1, size_t(length > 0 ? length : 0), file);
    fclose(file);
}

// A braced GUID text: "{" 8-4-4-4-12 hex digits "}".
bool IsRunId(const wchar_t* text)
{
    GUID id;
    return wcslen(text) == 38 && text[0] == L'{' && SUCCEEDED(CLSIDFromString(text, &id));
}

// The object the studio binds as the isolated graph: an identity only.
class CapturedGraph final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_references); }
    STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&m_references); }  // static lifetime

private:
    LONG m_references = 1;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 || wcslen(argv[1]) == 0 || wcslen(argv[1]) > kMaxMoniker || !IsRunId(argv[2])) {
        Journal(L"refused arguments");
        return 2;
    }
    const std::wstring runId = argv[2];
    Journal(L"args " + std::wstring(argv[1]) + L" " + runId);
    Journal(L"pid " + std::to_wstring(GetCurrentProcessId()));
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, (L"Global\\CorvixMavrenCamCapStopEvent_" + runId).c_str());
    HANDLE start = OpenEventW(EVENT_MODIFY_STATE, FALSE, (L"Global\\CorvixMavrenCamCapStartEvent_" + runId).c_str());
    if (!stop || !start) {
        Journal(L"refused events");
        return 3;
    }
    const std::wstring mode = Environment(L"CORVIX_CAM_MODE");
    if (mode == L"exit") return 4;

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    static CapturedGraph graph;
    IRunningObjectTable* table = nullptr;
    IMoniker* name = nullptr;
    DWORD cookie = 0;
    if (FAILED(GetRunningObjectTable(0, &table)) ||
        FAILED(CreateItemMoniker(L"!", (L"CorvixMavrenCamCapGraph " + runId).c_str(), &name)) ||
        FAILED(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, &graph, name, &cookie))) {
        Journal(L"refused registration");
        return 5;
    }
    Journal(L"registered");
    if (mode != L"silent") {
        SetEvent(start);
        Journal(L"started");
    }
    WaitForSingleObject(stop, INFINITE);
    table->Revoke(cookie);
    name->Release();
    table->Release();
    Journal(L"stopped");
    CoUninitialize();
    CloseHandle(start);
    CloseHandle(stop);
    return 0;
}
