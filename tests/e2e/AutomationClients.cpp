// End to end: the studio program as a COM local server. A copy in a folder whose
// path holds a space registers itself (/RegServer) with its path quoted; script
// clients under cscript (JScript, VBScript) and a C++ client with an event sink
// drive it, a C++ client starts and stops a recording and an RTMP stream, and a
// C++ client calls the script plug-ins; the sink client also shares one remixed
// workspace between two duplicates (the script engines here hold no object that
// lacks IDispatch, so that step is C++); a C++ client reads the words of a
// refusal, and one releases and creates at once; each time the server ends once its
// client lets go. A copy that a user started with its classic window serves
// script clients one after another and at once, and still ends on WM_CLOSE; one
// whose clients hold objects lives on after the user leaves, serves them and a
// client that comes later, until the last lets go; a user who left the HTML
// shell while a client holds an object can start it again at once.
// /UnregServer removes the class again. Every wait is bounded.
#include <windows.h>

#include <ocidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CorvixMavrenLib.h"
#include "common/StartProcess.h"
#include "common/TestRootTrust.h"
#include "ClientScriptContext.h"
#include "EndedServers.h"
#include "MainWindowSearch.h"
#include "StartupBox.h"
#include "WindowsPath.h"

namespace {

constexpr DWORD kServerWaitMs = 60000;
constexpr DWORD kClientWaitMs = 240000;
// A box a studio leaves behind closes by itself after a minute: one that goes
// with its studio is gone long before.
constexpr DWORD kBoxGoneWaitMs = 20000;
const std::wstring kFolder = L"C:\\corvix e2e";
const std::wstring kCopy = kFolder + L"\\CorvixMavren.exe";
const std::wstring kJournal = kFolder + L"\\journal.txt";
const std::wstring kPluginJournal = kFolder + L"\\plugin-journal.txt";
const std::wstring kSignedPlugin = kFolder + L"\\e2e-signed.dll";
const std::wstring kUnsignedPlugin = kFolder + L"\\e2e-unsigned.dll";
const std::wstring kLog = kFolder + L"\\studio.log";
constexpr wchar_t kClassKey[] = L"CLSID\\{E76B247F-F269-472A-882A-2E3DB8E7E904}\\LocalServer32";

bool g_ok = true;

void Expect(bool condition, const std::wstring& what)
{
    wprintf(L"%ls: %ls\n", condition ? L"ok" : L"FAILED", what.c_str());
    g_ok = g_ok && condition;
}

// A command line that runs, with the read end of its standard output when that is collected.
struct Started {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
};

bool Start(std::wstring commandLine, Started& started, bool collect)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (collect && !::CreatePipe(&started.output, &writeEnd, &inherit, 0)) return false;
    if (started.output) ::SetHandleInformation(started.output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (writeEnd) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = writeEnd;
    }
    const BOOL ok = StartProcess(nullptr, commandLine.data(), writeEnd != nullptr, startup, started.process);
    if (writeEnd) ::CloseHandle(writeEnd);
    if (!ok) {
        wprintf(L"cannot run %ls (%lu)\n", commandLine.c_str(), ::GetLastError());
        if (started.output) ::CloseHandle(started.output), started.output = nullptr;
    }
    return ok != FALSE;
}

// Collects the output and waits for the end; false when it did not end in time.
bool Finish(Started& started, DWORD& exitCode, std::string* output)
{
    // The server COM starts for the client inherits nothing, so the pipe ends with the client.
    if (started.output) {
        char buffer[512];
        DWORD read = 0;
        while (::ReadFile(started.output, buffer, sizeof(buffer), &read, nullptr) && read)
            if (output) output->append(buffer, read);
        ::CloseHandle(started.output);
    }
    const bool ended = ::WaitForSingleObject(started.process.hProcess, kClientWaitMs) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(started.process.hProcess, 99);
    ::GetExitCodeProcess(started.process.hProcess, &exitCode);
    ::CloseHandle(started.process.hThread);
    ::CloseHandle(started.process.hProcess);
    return ended;
}

// Runs a command line, collects its standard output; false when it did not end in time.
bool Run(std::wstring commandLine, DWORD& exitCode, std::string* output = nullptr)
{
    Started started;
    return Start(std::move(commandLine), started, output != nullptr) && Finish(started, exitCode, output);
}

std::wstring ReadClassesRoot(const wchar_t* key)
{
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// Process ids of servers started from the copy's folder.
std::vector<DWORD> CopyServers()
{
    std::vector<DWORD> found;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"CorvixMavren.exe") != 0) continue;
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        wchar_t path[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        if (process && ::QueryFullProcessImageNameW(process, 0, path, &length) &&
            _wcsnicmp(path, kFolder.c_str(), kFolder.size()) == 0)
            found.push_back(entry.th32ProcessID);
        if (process) ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return found;
}

// Lets the apartment receive calls for a while.
void Pump(DWORD milliseconds)
{
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (ULONGLONG now = ::GetTickCount64(); now < deadline; now = ::GetTickCount64()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(deadline - now), QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
}

// Lets the apartment receive calls until 'done' holds, at most for the wait
// given (a loaded machine can be slow to answer); whether it holds.
template <class Done> bool PumpUntil(Done done, DWORD milliseconds)
{
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!done() && ::GetTickCount64() < deadline) Pump(50);
    return done();
}

// Waits for every copy server to end; ends those still running after the wait.
// The apartment keeps serving calls meanwhile, as a client's message loop would:
// a server ending releases the client's event sink, and that release is a call
// into this apartment which a sleeping thread would never answer.
bool ServersEnd()
{
    PumpUntil([] { return CopyServers().empty(); }, kServerWaitMs);
    const std::vector<DWORD> left = CopyServers();
    for (DWORD id : left) {
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, id);
        if (process) ::TerminateProcess(process, 99), ::CloseHandle(process);
    }
    if (!left.empty()) ForgetEndedServers();
    return left.empty();
}

std::string ReadFileText(const std::wstring& path)
{
    std::string text;
    // The servers append to the journal as it is read: the read shares it with them.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) text.append(buffer, read);
    ::CloseHandle(file);
    return text;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The scene objects the render engine was given, by scene id, and the media graphs built.
bool Journaled(const std::string& journal, const char* what) { return journal.find(what) != std::string::npos; }

// The JScript client shows the second scene and edits an item of it; the
// VBScript client edits the first scene's first item. 'alpha' is the value the
// client leaves on its item.
void RunScriptClient(const std::wstring& script, const std::wstring& presentation, const std::wstring& registryKey,
                     bool showsSecondScene, const char* alpha)
{
    const std::wstring saved = kFolder + L"\\saved.MPres";
    ::DeleteFileW(saved.c_str());
    ::DeleteFileW(kJournal.c_str());
    // A studio keeps its presentation under its key when it ends: each client starts without one.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, registryKey.c_str());
    DWORD code = 1;
    std::string output;
    const bool ended = Run(L"cscript.exe //nologo \"" + script + L"\" \"" + presentation + L"\" \"" + saved + L"\" \"" +
                               registryKey + L"\"",
                           code, &output);
    printf("%s", output.c_str());
    Expect(ended && code == 0 && output.find("PASS") != std::string::npos, script + L" ran every step");
    Expect(output.find("visible=") != std::string::npos, L"the client read the visibility");
    const std::string text = ReadFileText(saved);
    Expect(Count(text, "<placement") == 3, L"the saved presentation holds the three scenes");
    Expect(text.find("alpha=\"" + std::string(alpha) + "\"") != std::string::npos, L"the edited item's alpha was saved");
    Expect(ServersEnd(), L"the server ended after its client let go");
    const std::string journal = ReadFileText(kJournal);
    // A view draws its scene's items itself: the scene shown in a view is no
    // scene object of its own, its sources are what the engine gets.
    const bool second = Journaled(journal, "guest.mp4") && Journaled(journal, "host.mp4");
    Expect(second == showsSecondScene, showsSecondScene ? L"the render engine got the second scene's sources"
                                          : L"the render engine never got the second scene's sources");
    Expect(!Journaled(journal, "scene-{5CE4E000-0000-0000-0000-0000000000E3}") && !Journaled(journal, "credits.mp4"),
           L"the third scene was never shown");
}

// A script client holds the studio to the README's promises (PromisesClient.js).
void RunPromisesClient(const std::wstring& script, const std::wstring& presentation, const std::wstring& registryKey)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, registryKey.c_str());
    DWORD code = 1;
    std::string output;
    const bool ended =
        Run(L"cscript.exe //nologo \"" + script + L"\" \"" + presentation + L"\" \"" + registryKey + L"\"", code, &output);
    printf("%s", output.c_str());
    Expect(ended && code == 0 && output.find("PASS") != std::string::npos, script + L" found every promise kept");
    Expect(ServersEnd(), L"the server ended after its client let go");
}

// The C++ client's event sink: each event as its dispatch id and its arguments,
// texts and numbers, joined by "|".
class EventSink : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__ICorvixMavrenEvents) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override
    {
        std::wstring record = std::to_wstring(id);
        // The last declared argument comes first.
        for (UINT index = parameters->cArgs; index-- > 0;) {
            const VARIANT& argument = parameters->rgvarg[index];
            record += L"|";
            if (argument.vt == VT_BSTR && argument.bstrVal) record += argument.bstrVal;
            if (argument.vt == VT_I4) record += std::to_wstring(argument.lVal);
            if (argument.vt == VT_UI8) record += std::to_wstring(argument.ullVal);
        }
        events.push_back(record);
        return S_OK;
    }
    bool Has(const std::wstring& prefix) const
    {
        for (const std::wstring& event : events)
            if (event.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    std::vector<std::wstring> events;
};

// Calls one of the studio's two-text members with the texts as BSTRs.
HRESULT CallWithTexts(ICorvixMavren* studio, HRESULT (STDMETHODCALLTYPE ICorvixMavren::*member)(BSTR, BSTR),
                      const wchar_t* first, const wchar_t* second)
{
    BSTR a = ::SysAllocString(first), b = ::SysAllocString(second);
    const HRESULT result = (studio->*member)(a, b);
    ::SysFreeString(a);
    ::SysFreeString(b);
    return result;
}

HRESULT PutProperty(ICorvixMavren* studio, const wchar_t* name, const wchar_t* value)
{
    return CallWithTexts(studio, &ICorvixMavren::put_Property, name, value);
}

HRESULT CallFunc(ICorvixMavren* studio, const wchar_t* func, const wchar_t* args)
{
    return CallWithTexts(studio, &ICorvixMavren::CallFunc, func, args);
}

std::wstring GetProperty(ICorvixMavren* studio, const wchar_t* name)
{
    BSTR key = ::SysAllocString(name);
    BSTR value = nullptr;
    std::wstring text = SUCCEEDED(studio->get_Property(key, &value)) && value ? value : L"";
    ::SysFreeString(key);
    ::SysFreeString(value);
    return text;
}

// A new studio with the sink connected, its settings under the registry key and
// its main window made; null when it cannot be created.
ICorvixMavren* OpenStudio(EventSink& sink, const std::wstring& registryKey, IConnectionPoint*& point, DWORD& cookie)
{
    ICorvixMavren* studio = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_CorvixMavren, nullptr, CLSCTX_LOCAL_SERVER, IID_ICorvixMavren,
                                    reinterpret_cast<void**>(&studio));
    wchar_t created[64];
    swprintf(created, 64, L"the C++ client created the studio (0x%08lX)", static_cast<unsigned long>(hr));
    Expect(SUCCEEDED(hr), created);
    if (FAILED(hr)) return nullptr;
    IConnectionPointContainer* container = nullptr;
    point = nullptr;
    hr = studio->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(DIID__ICorvixMavrenEvents, &point);
    if (SUCCEEDED(hr)) hr = point->Advise(&sink, &cookie);
    if (container) container->Release();
    wchar_t advised[64];
    swprintf(advised, 64, L"the sink is advised (0x%08lX)", static_cast<unsigned long>(hr));
    Expect(SUCCEEDED(hr), advised);
    PutProperty(studio, L"registrykey", registryKey.c_str());
    Expect(PutProperty(studio, L"visible", L"0") == S_OK, L"the studio made its main window");
    return studio;
}

std::wstring Hex(HRESULT hr)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// Two duplicates of one remixed workspace: the engine makes the remix once, keeps it
// while one duplicate lives and lets it go after both, as the stand-ins' journal tells.
void CheckSharedRemix(ICorvixMavren* studio)
{
    const std::string remix = "workspace-remix-id:0-w:640-h:360-ft:0-c:0-wm:1";
    // An engine object's first document is its making; later ones renew its text.
    const std::string made = "object: doc#0 = <object id=\"" + remix + "\"";
    const std::string gone = "object: Destroyed(" + remix + ")";
    const size_t before = Count(ReadFileText(kJournal), made);
    BSTR id = ::SysAllocString(L"dupworkspace_wm,640,360&remix:1");
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    const HRESULT firstAsked = studio->get_Interface(id, &first);
    const HRESULT secondAsked = studio->get_Interface(id, &second);
    ::SysFreeString(id);
    Expect(SUCCEEDED(firstAsked) && first && SUCCEEDED(secondAsked) && second,
           L"two duplicates of the remixed workspace (" + Hex(firstAsked) + L", " + Hex(secondAsked) + L")");
    PumpUntil([&] { return Count(ReadFileText(kJournal), made) > before; }, kServerWaitMs);
    if (first) first->Release();
    Pump(300);
    Expect(Count(ReadFileText(kJournal), gone) == 0, L"the remix outlives the first duplicate");
    if (second) second->Release();
    PumpUntil([&] { return Count(ReadFileText(kJournal), gone) != 0; }, kServerWaitMs);
    Expect(Count(ReadFileText(kJournal), gone) == 1, L"the remix goes with the second duplicate");
    // Counted once the remix is gone: the engine wrote every making of it before that.
    const size_t times = Count(ReadFileText(kJournal), made) - before;
    Expect(times == 1, L"the remix was made once (" + std::to_wstring(times) + L" times)");
}

// A main window made for a client starts from the window's own values, as the
// application's does: the watermark and mix-preview placement, the default sound
// device, the output graphs' heads and the system arrow as the game cursor.
void CheckClientWindowStartingValues(ICorvixMavren* studio)
{
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } values[] = {
        {L"watermarkparams", L"1.000000,1.000000,0.200000,0.100000"},
        {L"mixpreview:scale", L"0.250000"},
        {L"mixpreview:alpha", L"0.800000"},
        {L"mixpreview:border", L"16777215"},
        {L"sounddev", L"<audio wasapi=\"default\" DirectSound=\"{00000000-0000-0000-0000-000000000000}\" />"},
        {L"graphcontrolstream", L"<graphcontrol denyall=\"1\" />"},
        {L"graphcontrolreplay", L"<graphcontrol denyall=\"0\" />"},
        {L"game:cursor", L"sys::32512"},
        {L"microphonedev", L"empty"},
    };
    for (const auto& [name, value] : values) {
        const std::wstring read = GetProperty(studio, name);
        Expect(read == value, std::wstring(name) + L" starts as " + value + L" (" + read + L")");
    }
}

void RunSinkClient(const std::wstring& presentation, const std::wstring& registryKey)
{
    EventSink sink;
    {
        IConnectionPoint* point = nullptr;
        DWORD cookie = 0;
        ICorvixMavren* studio = OpenStudio(sink, registryKey, point, cookie);
        if (!studio) return;
        CheckClientWindowStartingValues(studio);
        Expect(CallFunc(studio, L"loadpresets", presentation.c_str()) == S_OK, L"the presentation loaded");
        sink.events.clear();
        Expect(PutProperty(studio, L"resolution", L"320,240") == S_OK, L"resolution written");
        const HRESULT scene = PutProperty(studio, L"scene", L"2");
        // A web page: media files need a decoder that the stand-ins do not script here.
        const HRESULT hr = CallFunc(studio, L"addurl", L"http://127.0.0.1/added.html");
        wchar_t added[64];
        swprintf(added, 64, L"a page was added (0x%08lX)", static_cast<unsigned long>(hr));
        Expect(hr == S_OK, added);
        PumpUntil(
            [&] {
                return sink.Has(L"12|OnPropertyChange|resolution|") && sink.Has(L"12|OnPropertyChange|scene|2") &&
                       sink.Has(L"12|SceneChange|0|2") && sink.Has(L"10|");
            },
            kServerWaitMs);
        for (const std::wstring& event : sink.events) wprintf(L"event %ls\n", event.c_str());
        Expect(sink.Has(L"12|OnPropertyChange|resolution|"), L"OnEvent OnPropertyChange for resolution");
        Expect(scene == S_OK && sink.Has(L"12|OnPropertyChange|scene|2"), L"OnEvent OnPropertyChange for scene");
        Expect(sink.Has(L"12|SceneChange|0|2"), L"OnEvent SceneChange: view 0 shows scene 2");
        Expect(sink.Has(L"10|"), L"OnItemAdded for the added page");
        CheckSharedRemix(studio);

        if (point) Expect(point->Unadvise(cookie) == S_OK, L"the sink is unadvised");
        sink.events.clear();
        PutProperty(studio, L"resolution", L"640,360");
        Pump(1500);
        Expect(sink.events.empty(), L"nothing reaches the sink after Unadvise");
        if (point) point->Release();
        studio->Release();
    }
    Expect(ServersEnd(), L"the server ended after the C++ client let go");
}

// The panel's "*" and Push Live buttons, clicked from outside through the
// panel's window handle, reach the client as OnEvent of "scenedlg:0"; Push
// Live gives the panel's left and bottom edges.
void RunPanelClient(const std::wstring& registryKey)
{
    EventSink sink;
    {
        IConnectionPoint* point = nullptr;
        DWORD cookie = 0;
        ICorvixMavren* studio = OpenStudio(sink, registryKey, point, cookie);
        if (!studio) return;
        BSTR name = ::SysAllocString(L"handle:panel");
        BSTR value = nullptr;
        const HRESULT asked = studio->get_Property(name, &value);
        ::SysFreeString(name);
        const HWND panel = value ? reinterpret_cast<HWND>(static_cast<intptr_t>(_wtoi64(value))) : nullptr;
        ::SysFreeString(value);
        Expect(asked == S_OK && ::IsWindow(panel), L"the panel's handle (" + Hex(asked) + L")");
        sink.events.clear();
        for (int id : {1073, 1080})
            ::PostMessageW(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(panel, id)));
        RECT place{};
        ::GetWindowRect(panel, &place);
        const std::wstring goLive =
            L"12|scenedlg:0|OnGoLiveClicked," + std::to_wstring(place.left) + L"," + std::to_wstring(place.bottom) + L"|";
        PumpUntil([&] { return sink.Has(L"12|scenedlg:0|OnSettingsClicked|") && sink.Has(goLive); }, kServerWaitMs);
        for (const std::wstring& event : sink.events) wprintf(L"event %ls\n", event.c_str());
        Expect(sink.Has(L"12|scenedlg:0|OnSettingsClicked|"), L"OnEvent scenedlg:0 OnSettingsClicked");
        Expect(sink.Has(goLive),
               L"OnEvent scenedlg:0 OnGoLiveClicked at the panel's left and bottom edges");
        if (point) point->Unadvise(cookie), point->Release();
        studio->Release();
    }
    Expect(ServersEnd(), L"the server ended after the panel client let go");
}

// A scene switch with "tr:fade" plays the fade on the server's running clock and
// reports its end through OnEvent, once.
void RunTransitionClient(const std::wstring& presentation, const std::wstring& registryKey)
{
    EventSink sink;
    {
        IConnectionPoint* point = nullptr;
        DWORD cookie = 0;
        ICorvixMavren* studio = OpenStudio(sink, registryKey, point, cookie);
        if (studio) {
            Expect(CallFunc(studio, L"loadpresets", presentation.c_str()) == S_OK, L"the presentation loaded");
            const HRESULT unknown = PutProperty(studio, L"transitionid", L"fade");
            const std::wstring none = L"12|OnPropertyChange|transitionid|";
            PumpUntil([&] { return sink.Has(none); }, kServerWaitMs);
            Expect(unknown == S_OK && GetProperty(studio, L"transitionid").empty() &&
                       std::find(sink.events.begin(), sink.events.end(), none) != sink.events.end(),
                   L"a transition id nobody knows leaves none, and that is announced (" + Hex(unknown) + L")");
            Expect(PutProperty(studio, L"transition",
                               L"<configuration><transition id=\"fade\" name=\"Fade\"/></configuration>") == S_OK,
                   L"the transition list holds the fade");
            Expect(PutProperty(studio, L"transitionid", L"fade") == S_OK && GetProperty(studio, L"transitionid") == L"fade",
                   L"the fade, once known, is stored");
            Expect(PutProperty(studio, L"transitiontime", L"300") == S_OK, L"the transition takes 300 ms");
            sink.events.clear();
            Expect(PutProperty(studio, L"tr:fade|scene", L"2") == S_OK, L"the scene switched with the fade");
            const std::wstring done = L"12|OnTransitionDone|view:0,tr:fade|";
            PumpUntil([&] { return sink.Has(done); }, kServerWaitMs);
            Pump(1000);  // time for a second report, which must not come
            for (const std::wstring& event : sink.events) wprintf(L"event %ls\n", event.c_str());
            const auto reports = std::count(sink.events.begin(), sink.events.end(), done);
            Expect(reports == 1, L"OnTransitionDone came once, not " + std::to_wstring(reports) + L" times");
            if (point) point->Unadvise(cookie), point->Release();
            studio->Release();
        }
    }
    Expect(ServersEnd(), L"the server ended after the transition client let go");
}

// A named plug-in list with the signed test plug-in answers through the client's
// own context after the call has returned; one with an unsigned plug-in never
// loads it, its set says so, and a call through it finds nobody.
// A late-bound read of the studio's property: the exception's code and words
// when it is refused (S_OK and no words when it is answered).
HRESULT InvokeRead(ICorvixMavren* studio, const wchar_t* name, HRESULT& code, std::wstring& words)
{
    VARIANT argument;
    argument.vt = VT_BSTR;
    argument.bstrVal = ::SysAllocString(name);
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    VARIANT result;
    ::VariantInit(&result);
    EXCEPINFO exception{};
    const HRESULT hr = studio->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &parameters, &result,
                                      &exception, nullptr);
    code = exception.scode;
    words = exception.bstrDescription ? exception.bstrDescription : L"";
    ::VariantClear(&argument);
    ::VariantClear(&result);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrHelpFile);
    return hr;
}

// A compiled client's refusals: the v-table call answers the code and the
// object says it keeps an error object for its interface; through IDispatch a
// refusal is an exception with the code and the words. (Wine's COM channel
// carries no error object from the server's process to the client's, where
// GetErrorInfo answers S_FALSE: the error object's words are the unit tests'.)
void RunRefusalClient(const std::wstring& registryKey)
{
    ICorvixMavren* studio = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_CorvixMavren, nullptr, CLSCTX_LOCAL_SERVER, IID_ICorvixMavren,
                                    reinterpret_cast<void**>(&studio));
    Expect(SUCCEEDED(hr), L"the refusal client created the studio (" + Hex(hr) + L")");
    if (FAILED(hr)) return;
    BSTR name = ::SysAllocString(L"version");
    BSTR value = nullptr;
    hr = studio->get_Property(name, &value);
    ::SysFreeString(name);
    ::SysFreeString(value);
    ISupportErrorInfo* supports = nullptr;
    const bool kept = SUCCEEDED(studio->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&supports))) &&
                      supports->InterfaceSupportsErrorInfo(IID_ICorvixMavren) == S_OK;
    if (supports) supports->Release();
    Expect(hr == E_UNEXPECTED && kept, L"a v-table read before visible is refused, with an error object (" + Hex(hr) + L")");

    HRESULT code = S_OK;
    std::wstring words;
    hr = InvokeRead(studio, L"version", code, words);
    Expect(hr == DISP_E_EXCEPTION && code == E_UNEXPECTED &&
               words.find(L"\"version\" (read): the studio is not made yet: set Property(\"visible\") first") !=
                   std::wstring::npos,
           L"a late-bound read before visible says what to do first (" + Hex(hr) + L", " + Hex(code) + L": " + words +
               L")");
    PutProperty(studio, L"registrykey", registryKey.c_str());
    Expect(PutProperty(studio, L"visible", L"0") == S_OK, L"the studio made its main window");
    hr = InvokeRead(studio, L"nosuchname", code, words);
    Expect(hr == DISP_E_EXCEPTION && code == E_NOTIMPL &&
               words.find(L"\"nosuchname\" (read): no such property") != std::wstring::npos,
           L"a late-bound read of an unknown name names it (" + Hex(hr) + L", " + Hex(code) + L": " + words + L")");
    studio->Release();
    Expect(ServersEnd(), L"the server ended after its client let go");
}

// A client that lets go of its studio and at once creates the next gets a new
// studio each time, never the one that is ending.
void RunReleaseAndCreateAtOnce(const std::wstring& registryKey)
{
    constexpr int kTimes = 10;
    int created = 0;
    std::wstring failures;
    ICorvixMavren* studio = nullptr;
    for (int time = 0; time <= kTimes; ++time) {
        if (studio) {
            PutProperty(studio, L"registrykey", registryKey.c_str());
            PutProperty(studio, L"visible", L"0");
            studio->Release();
        }
        studio = nullptr;
        if (time == kTimes) break;
        const HRESULT hr = ::CoCreateInstance(CLSID_CorvixMavren, nullptr, CLSCTX_LOCAL_SERVER, IID_ICorvixMavren,
                                              reinterpret_cast<void**>(&studio));
        if (SUCCEEDED(hr)) ++created;
        else failures += L" " + Hex(hr), studio = nullptr;
    }
    Expect(created == kTimes, L"released and created at once, " + std::to_wstring(kTimes) + L" times: " +
                                  std::to_wstring(created) + L" studios" + failures);
    Expect(ServersEnd(), L"every server ended after its client let go");
}

void RunPluginClient(const std::wstring& registryKey)
{
    ::DeleteFileW(kPluginJournal.c_str());
    ClientScriptContext context;
    EventSink sink;
    {
        IConnectionPoint* point = nullptr;
        DWORD cookie = 0;
        ICorvixMavren* studio = OpenStudio(sink, registryKey, point, cookie);
        if (!studio) return;
        HRESULT hr = PutProperty(studio, L"globalscriptdll:e2e", kSignedPlugin.c_str());
        Expect(hr == S_OK, L"the list e2e holds the signed plug-in (" + Hex(hr) + L")");
        std::wstring reply;
        hr = CallScriptDll(studio, L"e2e", &context, L"Signed.later", L"it's later", reply);
        Expect(hr == S_OK && reply == L"later", L"the plug-in took the call: " + Hex(hr) + L" " + reply);
        PumpUntil([&] { return !context.callbacks.empty(); }, kServerWaitMs);
        for (const ClientCallback& callback : context.callbacks) wprintf(L"callback %ls\n", callback.Joined().c_str());
        Expect(context.callbacks.size() == 1 && context.callbacks[0].Joined() == L"Later|it's later",
               L"the later answer reached the client's own context");

        hr = PutProperty(studio, L"globalscriptdll:e2e2", kUnsignedPlugin.c_str());
        Expect(hr == TRUST_E_NOSIGNATURE, L"the list e2e2 refuses the unsigned plug-in and says why (" + Hex(hr) + L")");
        hr = CallScriptDll(studio, L"e2e2", &context, L"B.name", L"", reply);
        Expect(hr == RPC_E_INVALIDMETHOD, L"nobody answers through e2e2 (" + Hex(hr) + L")");
        if (point) point->Unadvise(cookie), point->Release();
        studio->Release();
    }
    // The context lives on this stack: no call may reach it once it is gone.
    ::CoDisconnectObject(&context, 0);
    Expect(ServersEnd(), L"the server ended after the plug-in client let go");
    const std::string journal = ReadFileText(kPluginJournal);
    printf("%s", journal.c_str());
    Expect(journal.find("Signed.init") != std::string::npos, L"the signed plug-in was initialised");
    Expect(journal.find("B.") == std::string::npos, L"the unsigned plug-in never ran, not even its DllMain");
}

// A recording and an RTMP stream with a key, started and stopped through
// "startstream" and "stopstream": the recording's file comes back in OnNewFile,
// also for a recording still running when the client lets the studio go,
// the stand-ins' journal holds both output graphs and the key reaches only the
// writer's target, never the program's log file.
void RunOutputClient(const std::wstring& registryKey)
{
    ::DeleteFileW(kJournal.c_str());
    ::DeleteFileW(kLog.c_str());
    EventSink sink;
    {
        IConnectionPoint* point = nullptr;
        DWORD cookie = 0;
        ICorvixMavren* studio = OpenStudio(sink, registryKey, point, cookie);
        if (!studio) return;
        Expect(PutProperty(studio, L"global:logoutput", kLog.c_str()) == S_OK, L"the log file is set");
        const std::wstring file = kFolder + L"\\rec.mp4";
        const std::wstring recording = L"<channel name=\"rec\" filetype=\"mp4\" file=\"" + file + L"\" />";
        const wchar_t* live = L"<channel name=\"live\" rtmpUrl=\"rtmp://u:pw@h/app\" streamName=\"sk-SECRET\" />";
        Expect(CallFunc(studio, L"startstream", recording.c_str()) == S_OK, L"the recording started");
        Expect(CallFunc(studio, L"startstream", live) == S_OK, L"the RTMP stream started");
        // A start that fails once the target is known: no file for a class-id renderer.
        Expect(CallFunc(studio, L"startstream",
                        L"<channel name=\"bad\" rtmpUrl=\"rtmp://u:pw@h/app\" streamName=\"sk-SECRET\" "
                        L"filetype=\"renderclsid\" />") == E_INVALIDARG,
               L"a start without its file fails");
        sink.events.clear();
        Expect(CallFunc(studio, L"stopstream", L"rec") == S_OK, L"the recording stopped");
        Expect(CallFunc(studio, L"stopstream", L"") == S_OK, L"every other output stopped");
        PumpUntil([&] { return sink.Has(L"3|"); }, kServerWaitMs);
        Pump(1000);  // time for a second report, which must not come
        for (const std::wstring& event : sink.events) wprintf(L"event %ls\n", event.c_str());
        std::vector<std::wstring> newFiles;
        for (const std::wstring& event : sink.events)
            if (event.compare(0, 2, L"3|") == 0) newFiles.push_back(event);
        Expect(newFiles == std::vector<std::wstring>{L"3|" + file + L"|0|0|rec"},
               L"one OnNewFile with the recording's file, flags 0");
        Expect(FAILED(CallFunc(studio, L"loadpresets", (kFolder + L"\\missing.MPres").c_str())),
               L"a presentation that is not there fails to load");
        Expect(PutProperty(studio, L"global:logoutput", L"") == S_OK, L"the log file is closed");
        // The client lets the studio go while it records, its sink still advised:
        // the studio stops the recording before its window ends and still tells
        // the sink of the file.
        const std::wstring second = kFolder + L"\\rec2.mp4";
        Expect(CallFunc(studio, L"startstream",
                        (L"<channel name=\"rec2\" filetype=\"mp4\" file=\"" + second + L"\" />").c_str()) == S_OK,
               L"a second recording started");
        sink.events.clear();
        if (point) point->Release();
        studio->Release();
        Expect(PumpUntil([&] { return sink.Has(L"3|" + second + L"|0|0|rec2"); }, kServerWaitMs),
               L"letting the studio go while it records reports the file in OnNewFile");
    }
    Expect(ServersEnd(), L"the server ended after the output client let go");
    const std::string journal = ReadFileText(kJournal);
    Expect(Journaled(journal, "filetype=\"unk\\mp4\"") && Journaled(journal, "file=\"C:\\corvix e2e\\rec.mp4"),
           L"the journal holds the recording's graph");
    Expect(Journaled(journal, "filetype=\"flash\\rtmp\"") && Journaled(journal, "rtmp://u:pw@h/app+sk-SECRET"),
           L"the journal holds the stream's graph with its key in the writer's target");
    const std::string log = ReadFileText(kLog);
    Expect(::GetFileAttributesW(kLog.c_str()) != INVALID_FILE_ATTRIBUTES, L"the log file was written");
    Expect(log.find("The presentation ") != std::string::npos && log.find(" could not be read: ") != std::string::npos,
           L"the server's log file holds its failed load");
    Expect(log.find("pw@") == std::string::npos && log.find("SECRET") == std::string::npos,
           L"the log file never holds the key");
}

// What a user does in the server's "Select URL to capture" dialog, from a thread
// of the client while its call waits: reads the address offered, types one and
// presses OK, or presses Cancel.
struct UrlDialogUser {
    std::wstring typed;  // empty: Cancel
    std::wstring offered;
    bool answered = false;
};

DWORD WINAPI AnswerUrlDialog(void* context)
{
    UrlDialogUser& user = *static_cast<UrlDialogUser*>(context);
    const ULONGLONG deadline = ::GetTickCount64() + 30000;
    HWND window = nullptr;
    while (::GetTickCount64() < deadline) {
        window = ::FindWindowW(nullptr, L"Select URL to capture");
        if (window && ::IsWindowVisible(window)) break;
        window = nullptr;
        ::Sleep(50);
    }
    if (!window) return 1;
    wchar_t text[512] = {};
    ::GetDlgItemTextW(window, 1035, text, 512);
    user.offered = text;
    if (!user.typed.empty()) ::SetDlgItemTextW(window, 1035, user.typed.c_str());
    ::PostMessageW(window, WM_COMMAND, user.typed.empty() ? IDCANCEL : IDOK, 0);
    user.answered = true;
    return 0;
}

// "addurl" without an address while the user answers the dialog; the call's result.
HRESULT AddUrlAnswered(ICorvixMavren* studio, UrlDialogUser& user)
{
    HANDLE thread = ::CreateThread(nullptr, 0, &AnswerUrlDialog, &user, 0, nullptr);
    const HRESULT hr = CallFunc(studio, L"addurl", nullptr);
    if (thread) {
        ::WaitForSingleObject(thread, 35000);
        ::CloseHandle(thread);
    }
    return hr;
}

// The live-stream address a user types becomes the handler item of the shown
// scene and the first address offered next time; Cancel adds nothing.
void RunUrlDialogClient(const std::wstring& registryKey)
{
    // The handler movie lives beside the program; the Flash stand-in only needs it to exist.
    const std::wstring movie = kFolder + L"\\RTMPHandler.swf";
    HANDLE file = ::CreateFileW(movie.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    Expect(file != INVALID_HANDLE_VALUE && ::WriteFile(file, "FWS", 3, &written, nullptr), L"the handler movie was written");
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    EventSink sink;
    {
        IConnectionPoint* point = nullptr;
        DWORD cookie = 0;
        ICorvixMavren* studio = OpenStudio(sink, registryKey, point, cookie);
        if (!studio) return;
        UrlDialogUser typing;
        typing.typed = L"rtmp://127.0.0.1/live+key";
        Expect(AddUrlAnswered(studio, typing) == S_OK && typing.answered, L"the address dialog was answered with OK");
        // The scene the main view shows, which the panel's add goes to.
        const std::wstring shown = L"sceneconfig:" + GetProperty(studio, L"scene");
        const std::wstring scene = GetProperty(studio, shown.c_str());
        Expect(scene.find(L"RTMPHandler.swf") != std::wstring::npos &&
                   scene.find(L"rtmp://127.0.0.1/live&quot;") != std::wstring::npos &&
                   scene.find(L"stream=&quot;key&quot;") != std::wstring::npos,
               L"the scene holds the handler item with server and stream");
        UrlDialogUser cancelling;
        Expect(AddUrlAnswered(studio, cancelling) == S_OK && cancelling.answered, L"the address dialog was cancelled");
        Expect(cancelling.offered == L"rtmp://127.0.0.1/live+key", L"the dialog offered the last address first");
        Expect(GetProperty(studio, shown.c_str()) == scene, L"Cancel added nothing");
        if (point) point->Unadvise(cookie), point->Release();
        studio->Release();
    }
    Expect(ServersEnd(), L"the server ended after the address client let go");
    ::DeleteFileW(movie.c_str());
}

// The settings file of the copy a user starts: its studio keeps its settings
// under the registry key with "-user" after it; more settings may follow.
std::wstring WriteUserSettings(const std::string& registryKey, const std::string& moreSettings = std::string())
{
    const std::wstring settings = kCopy + L".config";
    const std::string settingsText = "<?xml version=\"1.0\"?>\n<configuration><appSettings><param key=\"registry\" "
                                     "value=\"" + registryKey + "-user\" />" + moreSettings +
                                     "</appSettings></configuration>\n";
    HANDLE file = ::CreateFileW(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    Expect(file != INVALID_HANDLE_VALUE &&
               ::WriteFile(file, settingsText.data(), DWORD(settingsText.size()), &written, nullptr),
           L"the user's copy has its settings file");
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    return settings;
}

// The copy as a user starts it, with its classic window or as the HTML shell;
// the window once shown, else null.
HWND StartUserStudio(Started& user, bool htmlShell = false)
{
    Expect(Start(L"\"" + kCopy + L"\"" + (htmlShell ? L"" : L" no-htmlindex"), user, false), L"the user started the studio");
    WindowSearch search{user.process.dwProcessId};
    const ULONGLONG deadline = ::GetTickCount64() + kServerWaitMs;
    while (user.process.hProcess && !search.found && ::GetTickCount64() < deadline) {
        ::EnumWindows(FindMainWindow, LPARAM(&search));
        if (!search.found) ::Sleep(100);
    }
    Expect(search.found != nullptr, L"the user's main window is shown");
    return search.found;
}

// Waits for the user's copy to end (ends it after the wait), serving calls
// meanwhile as ServersEnd does; whether it ended with 0.
bool UserStudioEndsWithZero(Started& user)
{
    const bool ended = PumpUntil(
        [&] { return ::WaitForSingleObject(user.process.hProcess, 0) == WAIT_OBJECT_0; }, kServerWaitMs);
    DWORD code = 1;
    if (!ended) ::TerminateProcess(user.process.hProcess, 99);
    ::GetExitCodeProcess(user.process.hProcess, &code);
    ::CloseHandle(user.process.hThread);
    ::CloseHandle(user.process.hProcess);
    if (!ended) ForgetEndedServers();
    return ended && code == 0;
}

// Script clients of a copy that a user started with its classic window: the
// running copy serves them (its class object is registered as it starts), three
// one after another, then two at once, then one on the user's own key, whose
// start-up box goes with its studio. Each gets its own main window and has a
// save onto a folder refused, the folder untouched; WM_CLOSE then still ends the
// copy with 0.
void RunClientsOfARunningStudio(const std::wstring& script, const std::string& registryKey)
{
    const std::wstring settings = WriteUserSettings(registryKey);
    const std::wstring taken = kFolder + L"\\taken.MPres";
    const std::wstring inside = taken + L"\\inside.txt";
    ::CreateDirectoryW(taken.c_str(), nullptr);
    HANDLE file = ::CreateFileW(inside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);

    Started user;
    const HWND window = StartUserStudio(user);
    if (window) {
        const auto clientOn = [&](const std::string& key) {
            return L"cscript.exe //nologo \"" + script + L"\" \"" + std::wstring(key.begin(), key.end()) + L"\" \"" +
                   taken + L"\"";
        };
        const std::wstring client = clientOn(registryKey);
        for (int round = 1; round <= 3; ++round) {
            DWORD code = 1;
            std::string output;
            const bool ended = Run(client, code, &output);
            printf("%s", output.c_str());
            Expect(ended && code == 0 && output.find("PASS") != std::string::npos,
                   L"client " + std::to_wstring(round) + L" of three in a row");
        }
        Started first, second;
        const bool started = Start(client, first, true) && Start(client, second, true);
        DWORD codes[2] = {1, 1};
        std::string outputs[2];
        const bool firstEnded = started && Finish(first, codes[0], &outputs[0]);
        const bool secondEnded = started && Finish(second, codes[1], &outputs[1]);
        printf("%s%s", outputs[0].c_str(), outputs[1].c_str());
        Expect(firstEnded && secondEnded && codes[0] == 0 && codes[1] == 0 &&
                   outputs[0].find("PASS") != std::string::npos && outputs[1].find("PASS") != std::string::npos,
               L"two clients at once");
        // A client's studio on the user's own key is told of the user's studio in
        // a box over its window; the box goes with that studio as its client lets
        // go, long before the minute after which a box closes by itself.
        DWORD code = 1;
        std::string output;
        const bool ended = Run(clientOn(registryKey + "-user"), code, &output);
        printf("%s", output.c_str());
        Expect(ended && code == 0 && output.find("PASS") != std::string::npos, L"a client on the user's key");
        StartupBoxSearch left{user.process.dwProcessId};
        Expect(PumpUntil(
                   [&] {
                       left.found = nullptr;
                       ::EnumWindows(FindStartupBox, LPARAM(&left));
                       return !left.found;
                   },
                   kBoxGoneWaitMs),
               L"its start-up box went with its studio");
        Expect((::GetFileAttributesW(taken.c_str()) & FILE_ATTRIBUTE_DIRECTORY) &&
                   ::GetFileAttributesW(inside.c_str()) != INVALID_FILE_ATTRIBUTES,
               L"the folder the clients tried to save onto is untouched");
        Expect(::IsWindow(window) != FALSE, L"the user's window outlived its clients");
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    Expect(UserStudioEndsWithZero(user), L"WM_CLOSE ends the studio with 0 after its clients");
    ::DeleteFileW(settings.c_str());
    ::DeleteFileW(inside.c_str());
    ::RemoveDirectoryW(taken.c_str());
}

// One client's studio with its event sink connected; let go at the latest when
// the holder goes.
struct HeldStudio {
    explicit HeldStudio(const std::wstring& registryKey) : studio(OpenStudio(sink, registryKey, point, cookie)) {}
    HeldStudio(const HeldStudio&) = delete;
    HeldStudio& operator=(const HeldStudio&) = delete;
    ~HeldStudio() { LetGo(); }
    void LetGo()
    {
        if (point) point->Unadvise(cookie), point->Release(), point = nullptr;
        if (studio) studio->Release(), studio = nullptr;
    }
    EventSink sink;
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
    ICorvixMavren* studio = nullptr;
};

// Two clients whose objects the user's running copy serves hold them while the
// user leaves, by File > Exit and by the close box: the user's window goes, the
// process lives on, the first client's studio still has the scene it made,
// saves it and still sends its events; a client that comes after the user left
// is served by the same process with a studio of its own; the process ends with
// 0 once the last client lets go, and its log says so.
void RunClientAcrossTheUsersExit(const std::string& registryKey)
{
    const std::wstring log = kFolder + L"\\user.log";
    const std::wstring settings =
        WriteUserSettings(registryKey, "<prop key=\"global:logoutput\" value=\"" + std::string(log.begin(), log.end()) + "\" />");
    const std::wstring key(registryKey.begin(), registryKey.end());
    const std::wstring saved = kFolder + L"\\after-exit.MPres";
    struct Leaving {
        const wchar_t* how;
        UINT message;
        WPARAM wParam;
    };
    constexpr UINT kFileExit = 32776;
    for (const Leaving& leaving : {Leaving{L"File > Exit", WM_COMMAND, kFileExit}, Leaving{L"the close box", WM_CLOSE, 0}}) {
        const std::wstring how = leaving.how;
        ::DeleteFileW(saved.c_str());
        ::DeleteFileW(log.c_str());
        for (const std::wstring& studioKey : {key, key + L"-late"}) ::RegDeleteTreeW(HKEY_CURRENT_USER, studioKey.c_str());
        Started user;
        const HWND window = StartUserStudio(user);
        if (!window) {
            UserStudioEndsWithZero(user);
            break;
        }
        const auto servedByTheUsersCopy = [&] { return CopyServers() == std::vector<DWORD>{user.process.dwProcessId}; };
        const auto lives = [&] { return ::WaitForSingleObject(user.process.hProcess, 0) == WAIT_TIMEOUT; };
        {
            HeldStudio first(key), second(key);
            Expect(servedByTheUsersCopy(), L"the user's copy serves both clients");
            if (first.studio && second.studio) {
                // The scene after the last: made and shown.
                const std::wstring before = GetProperty(first.studio, L"scenecount");
                const HRESULT shown = PutProperty(first.studio, L"scene", before.c_str());
                const std::wstring scenes = GetProperty(first.studio, L"scenecount");
                Expect(shown == S_OK && _wtoi(scenes.c_str()) == _wtoi(before.c_str()) + 1,
                       L"the client's studio made a scene (" + Hex(shown) + L", " + scenes + L" scenes)");
                ::PostMessageW(window, leaving.message, leaving.wParam, 0);
                Expect(PumpUntil([&] { return !::IsWindow(window); }, kServerWaitMs), how + L" closed the user's window");
                Pump(500);
                Expect(lives(), L"the process lives on while the clients hold their objects");
                Expect(GetProperty(first.studio, L"scenecount") == scenes, L"the client's studio kept its scenes");
                const HRESULT save = CallFunc(first.studio, L"savepresets", saved.c_str());
                const size_t placements = Count(ReadFileText(saved), "<placement");
                Expect(save == S_OK && placements == size_t(_wtoi(scenes.c_str())),
                       L"after " + how + L" the client saved its scenes (" + Hex(save) + L", " +
                           std::to_wstring(placements) + L" placements)");
                first.sink.events.clear();
                Expect(PutProperty(first.studio, L"resolution", L"320,240") == S_OK &&
                           PumpUntil([&] { return first.sink.Has(L"12|OnPropertyChange|resolution|"); }, kServerWaitMs),
                       L"after " + how + L" the client's events still come");
                {
                    HeldStudio late(key + L"-late");
                    Expect(servedByTheUsersCopy(), L"a client that came after the user left is served by the same process");
                    Expect(late.studio && GetProperty(late.studio, L"scenecount") == before,
                           L"the late client's studio is its own");
                }
                first.LetGo();
                Pump(500);
                Expect(lives() && GetProperty(second.studio, L"scenecount") == before,
                       L"the process serves the second client after the first let go");
            }
        }
        Expect(UserStudioEndsWithZero(user), L"the process ended with 0 once the last client let go");
        const std::string told = ReadFileText(log);
        Expect(told.find("serving automation clients until the last one lets go") != std::string::npos &&
                   told.find("ending (0)") != std::string::npos,
               L"the log tells that the process served its clients and then ended");
    }
    ::DeleteFileW(saved.c_str());
    ::DeleteFileW(log.c_str());
    ::DeleteFileW(settings.c_str());
}

// A user who leaves the HTML shell while a client holds an object can start the
// studio again at once: the copy that lives on for the client has let go of the
// single-instance name, so the new copy shows its own window.
void RunShellStartedAgainWhileAClientHolds(const std::string& registryKey)
{
    const std::string name = "corvix-e2e-single-" + std::to_string(::GetCurrentProcessId());
    const std::wstring settings =
        WriteUserSettings(registryKey, "<param key=\"singleinstance\" value=\"" + name + "\" />");
    Started user;
    const HWND window = StartUserStudio(user, true);
    if (window) {
        HeldStudio client(std::wstring(registryKey.begin(), registryKey.end()));
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        Expect(PumpUntil([&] { return !::IsWindow(window); }, kServerWaitMs), L"closing the shell ended the user's studio");
        const std::wstring mutexName(name.begin(), name.end());
        Expect(PumpUntil(
                   [&] {
                       HANDLE held = ::OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
                       if (held) ::CloseHandle(held);
                       return held == nullptr;
                   },
                   kServerWaitMs),
               L"the copy that serves the client let go of the single-instance name");
        Started again;
        const HWND shown = StartUserStudio(again, true);
        Expect(shown != nullptr && ::WaitForSingleObject(user.process.hProcess, 0) == WAIT_TIMEOUT,
               L"the user started the shell again while the first copy serves its client");
        if (shown) ::PostMessageW(shown, WM_CLOSE, 0, 0);
        Expect(UserStudioEndsWithZero(again), L"the second shell ended with 0");
    }
    Expect(UserStudioEndsWithZero(user), L"the first copy ended with 0 once its client let go");
    ::DeleteFileW(settings.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Each line as it happens: a run ended at its time limit still shows how far it came.
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 4) {
        wprintf(L"usage: e2e_automation <CorvixMavren.exe> <tests/e2e folder> <test plug-ins folder> [1|2]\n");
        return 2;
    }
    // Half 1: the script, sink, panel and transition clients; half 2: the plug-in,
    // output and address clients and those of a running studio; without a half, all.
    const int part = argc > 4 ? _wtoi(argv[4]) : 0;
    const std::wstring program = WindowsPath(argv[1]);
    const std::wstring folder = WindowsPath(argv[2]);
    const std::wstring plugins = WindowsPath(argv[3]);
    const std::wstring presentation = folder + L"\\data\\three-scenes.MPres";
    const std::wstring registryKey = L"Software\\CorvixMavrenTests\\e2e-automation-" +
                                     std::to_wstring(::GetCurrentProcessId());
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    // The servers COM starts for the clients inherit it: their stand-ins journal there.
    ::SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", kJournal.c_str());
    ::SetEnvironmentVariableW(L"CORVIX_TEST_PLUGIN_JOURNAL", kPluginJournal.c_str());

    ::CreateDirectoryW(kFolder.c_str(), nullptr);
    Expect(::CopyFileW(program.c_str(), kCopy.c_str(), FALSE) != FALSE, L"the program was copied to " + kCopy);
    Expect(::CopyFileW((plugins + L"\\SignedMaker.dll").c_str(), kSignedPlugin.c_str(), FALSE) &&
               ::CopyFileW((plugins + L"\\TestScriptPluginB.dll").c_str(), kUnsignedPlugin.c_str(), FALSE),
           L"the test plug-ins were copied");
    Expect(TrustTestRoot(plugins + L"\\test-root.pem"), L"the test signing root is trusted");
    DWORD code = 1;
    Expect(Run(L"\"" + kCopy + L"\" /RegServer", code), L"/RegServer ended");
    Expect(ReadClassesRoot(kClassKey) == L"\"" + kCopy + L"\"", L"LocalServer32 holds the quoted path");

    if (part != 2) {
        RunScriptClient(folder + L"\\AutomationClient.js", presentation, registryKey, true, "50");
        RunScriptClient(folder + L"\\AutomationClient.vbs", presentation, registryKey, false, "40");
        RunPromisesClient(folder + L"\\PromisesClient.js", presentation, registryKey);
        RunSinkClient(presentation, registryKey);
        RunPanelClient(registryKey);
        RunTransitionClient(presentation, registryKey);
        RunRefusalClient(registryKey);
        RunReleaseAndCreateAtOnce(registryKey);
    }
    if (part != 1) {
        RunPluginClient(registryKey);
        RunOutputClient(registryKey);
        RunUrlDialogClient(registryKey);
        RunClientsOfARunningStudio(folder + L"\\RunningStudioClient.js",
                                   std::string(registryKey.begin(), registryKey.end()));
        RunClientAcrossTheUsersExit(std::string(registryKey.begin(), registryKey.end()));
        RunShellStartedAgainWhileAClientHolds(std::string(registryKey.begin(), registryKey.end()));
    }

    Expect(Run(L"\"" + kCopy + L"\" /UnregServer", code), L"/UnregServer ended");
    Expect(ReadClassesRoot(kClassKey) == L"<missing>", L"the class is gone");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, registryKey.c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, (registryKey + L"-user").c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, (registryKey + L"-late").c_str());
    ::DeleteFileW((kFolder + L"\\saved.MPres").c_str());
    ::DeleteFileW(kJournal.c_str());
    ::DeleteFileW(kPluginJournal.c_str());
    ::DeleteFileW(kSignedPlugin.c_str());
    ::DeleteFileW(kUnsignedPlugin.c_str());
    ::DeleteFileW(kLog.c_str());
    ::DeleteFileW(kCopy.c_str());
    ::RemoveDirectoryW(kFolder.c_str());
    ::CoUninitialize();
    wprintf(g_ok ? L"PASS\n" : L"FAIL\n");
    return g_ok ? 0 : 1;
}
