#include "standins/StandinVideoGrab.h"

#include <cwchar>
#include <deque>
#include <vector>

#include "interfaces/GraphNodes.h"
#include "interfaces/VideoGrab.h"
#include "platform/ComUuid.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"

// Lets the graph find its grab nodes among the nodes it handed out.
struct IStandinGrabNode : public IUnknown {
    virtual void WaitForCall() = 0;
};
CORVIX_DECLARE_UUID(IStandinGrabNode, "7A1E29C4-5D0B-4E8F-9C61-0B4C3D2E1F50")

namespace {

struct GrabSettings {
    DWORD bytes = 0;
    DWORD framesPerSecond = 0;
};

GrabSettings EnvironmentSettings()
{
    wchar_t text[64] = {};
    GrabSettings settings;
    if (!GetEnvironmentVariableW(L"CORVIX_STANDIN_GRAB", text, DWORD(std::size(text)))) return settings;
    wchar_t* end = nullptr;
    settings.bytes = wcstoul(text, &end, 10);
    if (end && *end == L',') settings.framesPerSecond = wcstoul(end + 1, nullptr, 10);
    return settings;
}

class CStandinVideoGrab final : public CStandinObject, public IGraphNodeParameters, public IKRVideoGrab, public IStandinGrabNode {
public:
    CStandinVideoGrab()
        : CStandinObject(L"CStandinVideoGrab", L"node"), m_settings(EnvironmentSettings()),
          m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_record->Journal(L"Node(Effect:KRVideoGrab)");
        m_thread.Reset(CreateThread(nullptr, 0, &CStandinVideoGrab::Run, this, 0, nullptr));
    }
    ~CStandinVideoGrab() override
    {
        SetEvent(m_stop.Get());
        if (m_thread) WaitForSingleObject(m_thread.Get(), INFINITE);
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IGraphNodeParameters)) return GetInterface(static_cast<IGraphNodeParameters*>(this), object);
        if (iid == __uuidof(IKRVideoGrab)) return GetInterface(static_cast<IKRVideoGrab*>(this), object);
        if (iid == __uuidof(IStandinGrabNode)) return GetInterface(static_cast<IStandinGrabNode*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP SetIntParameter(BSTR path, LONG value) override
    {
        m_record->JournalFormat(L"SetIntParameter(%s, %d)", standin::Text(path), int(value));
        if (standin::Text(path) == L"enable") {
            ScopedLock lock(m_lock);
            m_enabled = value != 0;
        }
        return m_record->InjectedFailure(L"SetIntParameter");
    }
    STDMETHODIMP SetInt64Parameter(BSTR path, LONGLONG value) override
    {
        m_record->JournalFormat(L"SetInt64Parameter(%s, %I64d)", standin::Text(path), value);
        return S_OK;
    }
    STDMETHODIMP SetConfiguration(BSTR) override { return E_NOTIMPL; }

    STDMETHODIMP SetCallback(IKRVideoGrabCB* callback) override
    {
        m_record->JournalFormat(L"SetCallback(%s)", callback ? L"object" : L"null");
        ScopedLock lock(m_lock);
        m_callback = callback;
        return S_OK;
    }

    void WaitForCall() override { ScopedLock calling(m_calling); }

private:
    struct Frame {
        DWORD size;
        DWORD value2;
    };

    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT*) override
    {
        if (what != L"frame") return E_NOTIMPL;
        {
            ScopedLock lock(m_lock);
            m_frames.push_back({DWORD(standin::ArgLong(count, arguments, 0)), DWORD(standin::ArgLong(count, arguments, 1))});
        }
        SetEvent(m_wake.Get());
        return S_OK;
    }

    static DWORD WINAPI Run(LPVOID self) { return static_cast<CStandinVideoGrab*>(self)->Deliver(); }

    DWORD Deliver()
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        const DWORD period = m_settings.framesPerSecond ? 1000 / m_settings.framesPerSecond : INFINITE;
        const HANDLE waits[] = {m_stop.Get(), m_wake.Get()};
        for (;;) {
            const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, period);
            if (woke == WAIT_OBJECT_0) break;
            std::deque<Frame> frames;
            {
                ScopedLock lock(m_lock);
                frames.swap(m_frames);
            }
            if (woke == WAIT_TIMEOUT && m_settings.bytes) frames.push_back({m_settings.bytes, 0});
            for (const Frame& frame : frames) Call(frame);
        }
        CoUninitialize();
        return 0;
    }

    void Call(const Frame& frame)
    {
        ScopedLock calling(m_calling);
        ComPtr<IKRVideoGrabCB> callback;
        {
            ScopedLock lock(m_lock);
            if (!m_enabled) return;
            callback = m_callback;
        }
        if (!callback) return;
        const DWORD counter = ++m_counter;
        std::vector<BYTE> bytes(frame.size, BYTE(counter));
        const HRESULT hr = callback->OnVideoGrab(0, counter, frame.value2, bytes.data(), LONG(bytes.size()));
        m_record->JournalFormat(L"OnVideoGrab(%u) = 0x%08X", unsigned(counter), unsigned(hr));
    }

    const GrabSettings m_settings;
    CriticalSection m_lock;     // the callback, the switch and the frames
    CriticalSection m_calling;  // held across each callback call
    ComPtr<IKRVideoGrabCB> m_callback;
    bool m_enabled = false;
    std::deque<Frame> m_frames;
    DWORD m_counter = 0;
    UniqueHandle m_wake, m_stop, m_thread;
};

} // namespace

namespace standin {

HRESULT CreateVideoGrabNode(IUnknown** node) { return CreateAndQuery<CStandinVideoGrab>(IID_IUnknown, reinterpret_cast<void**>(node)); }

bool VideoGrabFromEnvironment() { return EnvironmentSettings().bytes != 0; }

void WaitForVideoGrabCall(IUnknown* node)
{
    ComPtr<IStandinGrabNode> grab;
    if (node && SUCCEEDED(node->QueryInterface(__uuidof(IStandinGrabNode), grab.PutVoid()))) grab->WaitForCall();
}

} // namespace standin
