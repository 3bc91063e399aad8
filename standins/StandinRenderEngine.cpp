#include "standins/StandinRenderEngine.h"

#include <d3d9.h>
#include <exdisp.h>
#include <strmif.h>
#include <vmr9.h>

#include <map>
#include <string>
#include <vector>

#include "core/KRXMLParser.h"
#include "interfaces/CefBrowser.h"
#include "interfaces/RenderEngine.h"
#include "platform/BitmapHeader.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "standins/StandinBrowser.h"
#include "standins/StandinFlash.h"
#include "standins/StandinJournalFile.h"
#include "standins/StandinRecord.h"

namespace {

// Marks the record of a scene object with a render line; the engine's frames count in it.
constexpr wchar_t kPresentsKey[] = L"standin:presents";
// The window a scene object's render line names.
constexpr wchar_t kWindowKey[] = L"standin:window";

// A presented frame of nothing composed: the window's client area black, as
// the engine draws it; the window's children keep their own pictures.
void PresentBlackFrame(const CString& windowText)
{
    const HWND window = reinterpret_cast<HWND>(intptr_t(_wtoi64(windowText)));
    if (!IsWindow(window) || !IsWindowVisible(window)) return;
    RECT client{};
    GetClientRect(window, &client);
    if (HDC dc = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS)) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window, dc);
    }
}

constexpr IID kShockwaveFlashIid = corvix_uuid::Parse("D27CDB6C-AE6D-11CF-96B8-444553540000");

class CStandinRenderObject final : public CStandinObject,
                                   public IRenderEngineObject,
                                   public IVMRSurfaceAllocator9,
                                   public IOleInPlaceObjectWindowless {
public:
    CStandinRenderObject(const CString& xml, const void* pixels)
        : CStandinObject(L"CStandinRenderObject", L"object"), m_parameters(*m_record)
    {
        m_record->JournalFormat(L"Created(%s%s)", m_record->AddDocument(xml), pixels ? L", pixels" : L"");
    }
    ~CStandinRenderObject() override
    {
        if (m_destroyJournal) m_destroyJournal->JournalFormat(L"Destroyed(%s)", m_id);
        // Other processes tell from the journal file which object went.
        standin::AppendJournalFile(L"object", CString(L"Destroyed(") + m_id + L")");
    }
    // The engine's record, told when this object goes ("journal:destroy").
    void JournalDestroyIn(CStandinRecord* engineRecord) { m_destroyJournal = engineRecord; }
    CORVIX_DECLARE_IUNKNOWN

    // Reads what the object's XML says; fails when it does not parse. A "cef"
    // object adopts the browser it was given (unless 'noBrowser'), else makes one.
    HRESULT Load(const CString& xml, const void* data = nullptr, bool noBrowser = false)
    {
        CKRXMLParser2 parsed;
        RETURN_IF_FAILED(parsed.LoadXml(xml));
        ScopedLock lock(m_lock);
        m_id = parsed.GetAttributeValue(L"id");
        m_type = parsed.GetAttributeValue(L"type");
        m_eventWindow = parsed.GetAttributeValue(L"event\\hWnd");
        m_eventMessage = parsed.GetAttributeValue(L"event\\Msg");
        m_eventWParam = parsed.GetAttributeValue(L"event\\wParam");
        m_eventLParam = parsed.GetAttributeValue(L"event\\lParam");
        m_width = parsed.GetAttributeValue(L"bitmapinfoheader\\biWidth");
        // A scene object renders its first frame as soon as it exists.
        CString frames;
        if (m_type == L"scene" && FAILED(m_record->ReadValue(L"stats\\frames", frames)))
            m_record->StoreValue(L"stats\\frames", L"1");
        m_height = parsed.GetAttributeValue(L"bitmapinfoheader\\biHeight");
        // A scene that draws into a window counts the frames it presents.
        CString window;
        const bool presents = m_type == L"scene" && parsed.GetAttribute(L"render\\hwnd", window) == S_OK;
        m_record->StoreValue(kPresentsKey, presents ? L"1" : L"0");
        m_record->StoreValue(kWindowKey, presents ? window : CString());
        if (presents && FAILED(m_record->ReadValue(L"stats\\framespresent", frames)))
            m_record->StoreValue(L"stats\\framespresent", L"0");
        if (m_type == L"cef" && data && !noBrowser && !m_browser)
            m_browser = static_cast<ICefBrowser*>(const_cast<void*>(data));
        if ((m_type == L"cef" || m_type == L"3ds") && !m_browser && !noBrowser)
            RETURN_IF_FAILED(standin::CreateBrowser(m_browser.Put()));
        // An "activex" object hosts the control its class names: the web-browser
        // control or the Flash movie player.
        if (m_type == L"activex" && !m_control) {
            const CString control = parsed.GetAttributeValue(L"data\\filename");
            if (_wcsicmp(control, L"{8856F961-340A-11D0-A96B-00C04FD705A2}") == 0) {
                ComPtr<IWebBrowser2> browser;
                RETURN_IF_FAILED(standin::CreateWebControl(browser.Put()));
                m_control = browser.Get();
            } else if (_wcsicmp(control, L"{D27CDB6E-AE6D-11CF-96B8-444553540000}") == 0) {
                RETURN_IF_FAILED(standin::CreateFlashPlayer(m_control.Put()));
            }
        }
        return S_OK;
    }
    CString Id()
    {
        ScopedLock lock(m_lock);
        return m_id;
    }
    CStandinRecord* Record() const { return m_record.Get(); }

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IRenderEngineObject)) return GetInterface(static_cast<IRenderEngineObject*>(this), object);
        // The control face outside callers ask for: the object itself here.
        if (iid == IID_IRenderObjectControl) return GetInterface(static_cast<IRenderEngineObject*>(this), object);
        if (iid == __uuidof(IVMRSurfaceAllocator9)) {
            CString allocator;
            if (m_record->Scripted(L"allocator", allocator) && allocator == L"none") return E_NOINTERFACE;
            return GetInterface(static_cast<IVMRSurfaceAllocator9*>(this), object);
        }
        if (iid == __uuidof(ICefBrowser)) {
            ScopedLock lock(m_lock);
            if (m_browser) return m_browser->QueryInterface(iid, object);
        }
        if (iid == IID_IWebBrowser2 || iid == kShockwaveFlashIid) {
            ScopedLock lock(m_lock);
            if (m_control) return m_control->QueryInterface(iid, object);
        }
        if (iid == IID_IOleInPlaceObjectWindowless) {
            ScopedLock lock(m_lock);
            if (m_type == L"activex") return GetInterface(static_cast<IOleInPlaceObjectWindowless*>(this), object);
        }
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    // IRenderEngineObject
    STDMETHODIMP GetIntParameter(BSTR name, LONG* value) override
    {
        return m_parameters.GetLong(L"GetIntParameter", name, value);
    }
    STDMETHODIMP SetIntParameter(BSTR name, LONG value) override
    {
        return m_parameters.Set(L"SetIntParameter", name, L"%d", int(value));
    }
    STDMETHODIMP SetUIntParameter(BSTR name, ULONG value) override
    {
        return m_parameters.Set(L"SetUIntParameter", name, L"%u", unsigned(value));
    }
    STDMETHODIMP GetInt64Parameter(BSTR name, LONGLONG* value) override
    {
        return m_parameters.GetInt64(L"GetInt64Parameter", name, value);
    }
    STDMETHODIMP SetInt64Parameter(BSTR name, LONGLONG value) override
    {
        return m_parameters.Set(L"SetInt64Parameter", name, L"%I64d", value);
    }
    STDMETHODIMP GetParameter(BSTR name, BSTR* value) override
    {
        const HRESULT read = m_parameters.GetText(L"GetParameter", name, value);
        if (read != HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return read;
        // An object draws its whole texture unless a test says otherwise.
        const CString key = standin::Text(name);
        if (key == L"fx" || key == L"fy") return standin::CopyOut(L"0", value);
        if (key == L"fu" || key == L"fv") return standin::CopyOut(L"1", value);
        return read;
    }
    STDMETHODIMP SetParameter(BSTR name, BSTR value) override
    {
        return m_parameters.Set(L"SetParameter", name, L"%s", standin::Text(value));
    }
    // A frame of the size the XML gives, filled with one grey.
    STDMETHODIMP GetSnapshot(BITMAPINFOHEADER** dib) override
    {
        m_record->Journal(L"GetSnapshot()");
        RETURN_HR_IF_NULL(E_POINTER, dib);
        *dib = nullptr;
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetSnapshot"));
        LONG width = 0, height = 0;
        {
            ScopedLock lock(m_lock);
            width = LONG(wcstol(m_width, nullptr, 10));
            height = LONG(wcstol(m_height, nullptr, 10));
        }
        RETURN_HR_IF(E_UNEXPECTED, width < 1 || height < 1 || width > 8192 || height > 8192);
        const size_t bytes = size_t(width) * size_t(height) * 4;
        auto* header = static_cast<BITMAPINFOHEADER*>(CoTaskMemAlloc(sizeof(BITMAPINFOHEADER) + bytes));
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, header);
        *header = MakeBitmapHeader(width, height, 32);
        memset(header + 1, 0x80, bytes);
        *dib = header;
        return S_OK;
    }
    STDMETHODIMP GetSizeParameter(BSTR name, LONG* cx, LONG* cy) override
    {
        m_record->JournalFormat(L"GetSizeParameter(%s)", standin::Text(name));
        RETURN_HR_IF(E_POINTER, !cx || !cy);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetSizeParameter"));
        CString key, size;
        key.Format(L"size:%s", standin::Text(name));
        if (!m_record->Scripted(key, size) && standin::Text(name) == L"NativeSize") {
            ScopedLock lock(m_lock);
            if (!m_width.IsEmpty() && !m_height.IsEmpty()) size = m_width + L"," + m_height;
        }
        // Unknown sizes are no answer at all.
        RETURN_HR_IF(E_FAIL, size.IsEmpty());
        const int comma = size.Find(L',');
        *cx = LONG(wcstol(size, nullptr, 10));
        *cy = comma < 0 ? 0 : LONG(labs(wcstol(size.Mid(comma + 1), nullptr, 10)));
        return S_OK;
    }
    STDMETHODIMP SetParameterObject(BSTR name, IUnknown* object) override
    {
        return Bind(L"SetParameterObject", name, object);
    }
    STDMETHODIMP SetObjectXml(BSTR xml, LONG) override
    {
        return ComBoundary([&] {
            m_record->JournalFormat(L"SetObjectXml(%s)", m_record->AddDocument(standin::Text(xml)));
            RETURN_IF_FAILED(m_record->InjectedFailure(L"SetObjectXml"));
            return Load(CString(xml));
        });
    }
    STDMETHODIMP BindObject(BSTR name, LONG, IUnknown* object) override
    {
        RETURN_IF_FAILED(Bind(L"BindObject", name, object));
        // A page object hands its callback to its browser.
        ComPtr<ICefBrowser> browser;
        {
            ScopedLock lock(m_lock);
            browser = m_browser;
        }
        if (browser && standin::Text(name) == L"Cef:Callback") {
            ComPtr<ICefBrowserCB> callback;
            if (object) RETURN_IF_FAILED(object->QueryInterface(__uuidof(ICefBrowserCB), callback.PutVoid()));
            return browser->SetCallback(callback.Get());
        }
        return S_OK;
    }

    // IVMRSurfaceAllocator9: the object only has to be bindable to a graph.
    STDMETHODIMP InitializeDevice(DWORD_PTR, VMR9AllocationInfo*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP TerminateDevice(DWORD_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetSurface(DWORD_PTR, DWORD, DWORD, IDirect3DSurface9**) override { return E_NOTIMPL; }
    STDMETHODIMP AdviseNotify(IVMRSurfaceAllocatorNotify9*) override { return E_NOTIMPL; }

    // IOleInPlaceObjectWindowless of an "activex" object: the control takes the
    // window messages the program hands it, journalled as
    // "OnWindowMessage(message, wParam, lParam)"; the rest is not needed.
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        m_record->JournalFormat(L"OnWindowMessage(%u, %I64u, %I64d)", message, uint64_t(wParam), int64_t(lParam));
        if (result) *result = 0;
        return m_record->InjectedFailure(L"OnWindowMessage");
    }
    STDMETHODIMP GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override { return E_NOTIMPL; }
    STDMETHODIMP UIDeactivate() override { return E_NOTIMPL; }
    STDMETHODIMP SetObjectRects(LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    HRESULT Bind(const wchar_t* operation, BSTR name, IUnknown* object)
    {
        m_record->JournalFormat(L"%s(%s%s)", operation, standin::Text(name), object ? L"" : L", null");
        RETURN_IF_FAILED(m_record->InjectedFailure(operation));
        m_record->StoreBound(standin::Text(name), object);
        return S_OK;
    }

    // "event" [news]: the object's news, posted as its XML asks, with the wParam
    // and lParam the XML gives; without an lParam there the news is the lParam.
    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT*) override
    {
        RETURN_HR_IF(E_NOTIMPL, what != L"event");
        ScopedLock lock(m_lock);
        const LPARAM lParam = m_eventLParam.IsEmpty() ? LPARAM(standin::ArgLong(count, arguments, 0))
                                                      : LPARAM(_wcstoi64(m_eventLParam, nullptr, 10));
        return standin::PostEventMessage(m_eventWindow, m_eventMessage, m_eventWParam, lParam);
    }
    HRESULT GetNamedObject(const CString& name, IUnknown** object) override
    {
        ScopedLock lock(m_lock);
        IUnknown* named = name == L"browser" ? static_cast<IUnknown*>(m_browser.Get())
                          : name == L"control" ? static_cast<IUnknown*>(m_control.Get()) : nullptr;
        RETURN_HR_IF_NULL(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), named);
        return named->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    }

    ComPtr<CStandinRecord> m_destroyJournal;
    CriticalSection m_lock;
    CString m_id, m_type, m_eventWindow, m_eventMessage, m_eventWParam, m_eventLParam, m_width, m_height;
    ComPtr<ICefBrowser> m_browser;
    ComPtr<IUnknown> m_control;  // an "activex" object's control: the web-browser control or the movie player
    CParameterStore m_parameters;
};

// One pending clock advise: an event once, or a semaphore every period.
struct ClockAdvise {
    REFERENCE_TIME due = 0;
    REFERENCE_TIME period = 0;
    HANDLE signal = nullptr;
    HANDLE timer = nullptr;  // real-time mode: the timer-queue timer that signals
};

class CStandinRenderEngine final : public CStandinObject, public IRenderEngine, public IReferenceClock, public IPersist {
public:
    explicit CStandinRenderEngine(const CLSID& created)
        : CStandinObject(L"CStandinRenderEngine", L"render"), m_class(created), m_parameters(*m_record)
    {
        LARGE_INTEGER frequency{}, now{};
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&now);
        m_frequency = frequency.QuadPart;
        m_realStart = now.QuadPart;
        // ScriptNext entries arrived before the record was ours.
        OnScript(L"clock");
        OnScript(L"clock:frames");
        OnScript(L"clock:realtime");
    }
    ~CStandinRenderEngine() override
    {
        m_record->Journal(L"Destroyed()");
        for (auto& [cookie, advise] : m_advises)
            if (advise.timer) DeleteTimerQueueTimer(nullptr, advise.timer, INVALID_HANDLE_VALUE);
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IRenderEngine)) return GetInterface(static_cast<IRenderEngine*>(this), object);
        if (iid == __uuidof(IReferenceClock)) {
            CString refused;
            if (m_record->Scripted(L"clock:refuse", refused) && refused == L"1") {
                if (object) *object = nullptr;
                return E_NOINTERFACE;
            }
            return GetInterface(static_cast<IReferenceClock*>(this), object);
        }
        if (iid == IID_IPersist) return GetInterface(static_cast<IPersist*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    // The class the program created the engine as.
    STDMETHODIMP GetClassID(CLSID* created) override
    {
        RETURN_HR_IF_NULL(E_POINTER, created);
        *created = m_class;
        return S_OK;
    }

    // IRenderEngine
    STDMETHODIMP GetIntParameter(BSTR name, LONG* value) override
    {
        return m_parameters.GetLong(L"GetIntParameter", name, value);
    }
    STDMETHODIMP SetIntParameter(BSTR name, LONG value) override
    {
        return m_parameters.Set(L"SetIntParameter", name, L"%d", int(value));
    }
    STDMETHODIMP SetInt64Parameter(BSTR name, LONGLONG value) override
    {
        return m_parameters.Set(L"SetInt64Parameter", name, L"%I64d", value);
    }
    STDMETHODIMP GetParameter(BSTR name, BSTR* value) override
    {
        return m_parameters.GetText(L"GetParameter", name, value);
    }
    STDMETHODIMP SetParameter(BSTR name, BSTR value) override
    {
        return m_parameters.Set(L"SetParameter", name, L"%s", standin::Text(value));
    }
    STDMETHODIMP Initialize(HWND window) override
    {
        m_record->JournalFormat(L"Initialize(%s)", window ? L"window" : L"null");
        return m_record->InjectedFailure(L"Initialize");
    }
    STDMETHODIMP CreateObject(BSTR xml, const void* pixels, IRenderEngineObject** object) override
    {
        RETURN_HR_IF_NULL(E_POINTER, object);
        *object = nullptr;
        return ComBoundary([&] {
            const CString text = standin::Text(xml);
            m_record->JournalFormat(L"CreateObject(%s%s)", m_record->AddDocument(text), pixels ? L", pixels" : L"");
            RETURN_IF_FAILED(m_record->InjectedFailure(L"CreateObject"));
            ComPtr<IRenderEngineObject> created;
            RETURN_IF_FAILED(standin::CreateAndQuery<CStandinRenderObject>(__uuidof(IRenderEngineObject),
                                                                          created.PutVoid(), text, pixels));
            auto* standinObject = static_cast<CStandinRenderObject*>(created.Get());
            // "cefbrowser" = "none": the cef objects answer no browser.
            CString cefBrowser;
            const bool noBrowser = m_record->Scripted(L"cefbrowser", cefBrowser) && cefBrowser == L"none";
            RETURN_IF_FAILED(standinObject->Load(text, pixels, noBrowser));
            RETURN_IF_FAILED(m_record->InjectedFailure(L"CreateObject:" + standinObject->Id()));
            CString journalDestroy;
            if (m_record->Scripted(L"journal:destroy", journalDestroy) && journalDestroy == L"1")
                standinObject->JournalDestroyIn(m_record.Get());
            {
                ScopedLock lock(m_lock);
                standin::ThinRecords(m_objects, m_objectsThinnedAt, [](const auto& entry) { return entry.second.Get(); });
                m_objects[standinObject->Id().Str()] = standinObject->Record();
            }
            *object = created.Detach();
            return S_OK;
        });
    }
    STDMETHODIMP SetFrameTime(LONGLONG frameTime) override
    {
        m_record->JournalFormat(L"SetFrameTime(%I64d)", frameTime);
        return m_record->InjectedFailure(L"SetFrameTime");
    }
    STDMETHODIMP SetIntPairParameter(BSTR name, LONG first, LONG second) override
    {
        return m_parameters.Set(L"SetIntPairParameter", name, L"%s", FormatString(L"%d, %d", int(first), int(second)));
    }
    // Returns at once. Every live scene object with a render line presents the
    // frame, black in its window; with "clock:frames" the virtual clock moves on
    // to the due time.
    STDMETHODIMP RenderFrame(LONGLONG due) override
    {
        std::vector<ComPtr<CStandinRecord>> objects;
        REFERENCE_TIME clock = 0;
        {
            ScopedLock lock(m_lock);
            clock = NowLocked();
            for (const auto& [id, record] : m_objects) objects.push_back(record);
        }
        m_record->JournalFormat(L"Frame(%I64d, %I64d)", due, clock);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"Frame"));
        for (const ComPtr<CStandinRecord>& record : objects) {
            CString presents, count;
            if (record->IsAlive() != S_OK || FAILED(record->ReadValue(kPresentsKey, presents)) || presents != L"1")
                continue;
            record->ReadValue(L"stats\\framespresent", count);
            record->StoreValue(L"stats\\framespresent", FormatString(L"%I64d", _wtoi64(count) + 1));
            CString window;
            if (SUCCEEDED(record->ReadValue(kWindowKey, window))) PresentBlackFrame(window);
        }
        CString follow;
        if (m_record->Scripted(L"clock:frames", follow) && follow == L"1") {
            ScopedLock lock(m_lock);
            if (!m_realTime && due > m_virtualTime) {
                m_virtualTime = due;
                FireDueLocked();
            }
        }
        return S_OK;
    }
    STDMETHODIMP ResetDevice(HWND window) override
    {
        m_record->JournalFormat(L"ResetDevice(%s)", window ? L"window" : L"null");
        return m_record->InjectedFailure(L"ResetDevice");
    }

    // IReferenceClock
    STDMETHODIMP GetTime(REFERENCE_TIME* time) override
    {
        RETURN_HR_IF_NULL(E_POINTER, time);
        ScopedLock lock(m_lock);
        *time = NowLocked();
        return S_OK;
    }
    STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                            DWORD_PTR* cookie) override
    {
        return Advise(baseTime + streamTime, 0, reinterpret_cast<HANDLE>(event), cookie);
    }
    STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME period, HSEMAPHORE semaphore,
                                DWORD_PTR* cookie) override
    {
        RETURN_HR_IF(E_INVALIDARG, period <= 0);
        return Advise(startTime, period, reinterpret_cast<HANDLE>(semaphore), cookie);
    }
    STDMETHODIMP Unadvise(DWORD_PTR cookie) override
    {
        ScopedLock lock(m_lock);
        const auto found = m_advises.find(cookie);
        RETURN_HR_IF(S_FALSE, found == m_advises.end());
        // Waits for a running timer callback (it takes no lock) before the entry goes.
        if (found->second.timer) DeleteTimerQueueTimer(nullptr, found->second.timer, INVALID_HANDLE_VALUE);
        m_advises.erase(found);
        return S_OK;
    }

private:
    REFERENCE_TIME NowLocked() const
    {
        if (!m_realTime) return m_virtualTime;
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        const long long ticks = now.QuadPart - m_realStart;
        return m_realBase + ticks / m_frequency * 10000000 + ticks % m_frequency * 10000000 / m_frequency;
    }

    static void Signal(const ClockAdvise& advise)
    {
        if (advise.period) ReleaseSemaphore(advise.signal, 1, nullptr);
        else SetEvent(advise.signal);
    }

    static void CALLBACK OnTimer(void* context, BOOLEAN)
    {
        auto* advise = static_cast<ClockAdvise*>(context);
        Signal(*advise);
    }

    HRESULT Advise(REFERENCE_TIME due, REFERENCE_TIME period, HANDLE signal, DWORD_PTR* cookie)
    {
        RETURN_HR_IF(E_POINTER, !cookie || !signal);
        ScopedLock lock(m_lock);
        const DWORD_PTR id = ++m_nextCookie;
        ClockAdvise& advise = m_advises[id];
        advise.due = due;
        advise.period = period;
        advise.signal = signal;
        if (m_realTime) {
            const REFERENCE_TIME wait = due - NowLocked();
            const DWORD dueMs = wait > 0 ? DWORD(wait / 10000) : 0;
            if (!CreateTimerQueueTimer(&advise.timer, nullptr, OnTimer, &advise, dueMs, DWORD(period / 10000),
                                       period ? WT_EXECUTEDEFAULT : WT_EXECUTEONLYONCE)) {
                m_advises.erase(id);
                return HResultFromLastError();
            }
        } else {
            FireDueLocked();
        }
        *cookie = id;
        return S_OK;
    }

    // Virtual time: signals what has come due; a one-shot advise ends with it.
    void FireDueLocked()
    {
        for (auto it = m_advises.begin(); it != m_advises.end();) {
            ClockAdvise& advise = it->second;
            bool finished = false;
            while (!advise.timer && advise.due <= m_virtualTime && !finished) {
                Signal(advise);
                if (advise.period) advise.due += advise.period;
                else finished = true;
            }
            it = finished ? m_advises.erase(it) : std::next(it);
        }
    }

    HRESULT GetNamedObject(const CString& name, IUnknown** object) override
    {
        RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), name.Left(7) != L"object:");
        ComPtr<CStandinRecord> record;
        {
            ScopedLock lock(m_lock);
            const auto found = m_objects.find(name.Mid(7).Str());
            RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), found == m_objects.end());
            record = found->second;
        }
        return record->NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    }
    // The clock runs in real time, as the engine's own does. "clock" stops it at
    // the time given (a test moves it on from there), "clock:frames" stops it
    // where it is and lets the frames move it; "clock:realtime" "1" runs it
    // again from where it stands, "0" stops it there.
    void OnScript(const CString& key) override
    {
        if (!m_record) return;
        CString value;
        ScopedLock lock(m_lock);
        if (key == L"clock" && m_record->Scripted(L"clock", value)) {
            m_realTime = false;
            m_virtualTime = _wcstoi64(value, nullptr, 10);
            FireDueLocked();
        } else if (key == L"clock:frames" && m_record->Scripted(key, value) && value == L"1") {
            SetRealTimeLocked(false);
        } else if (key == L"clock:realtime" && m_record->Scripted(key, value)) {
            SetRealTimeLocked(value == L"1");
        }
    }
    void SetRealTimeLocked(bool realTime)
    {
        if (realTime && !m_realTime) {
            LARGE_INTEGER now{};
            QueryPerformanceCounter(&now);
            m_realStart = now.QuadPart;
            m_realBase = m_virtualTime;
        } else if (!realTime && m_realTime) {
            m_virtualTime = NowLocked();
        }
        m_realTime = realTime;
    }

    const CLSID m_class;
    CriticalSection m_lock;
    REFERENCE_TIME m_virtualTime = 0;  // the time while the clock stands still
    bool m_realTime = true;
    long long m_frequency = 1, m_realStart = 0;
    REFERENCE_TIME m_realBase = 0;
    DWORD_PTR m_nextCookie = 0;
    std::map<DWORD_PTR, ClockAdvise> m_advises;
    std::map<std::wstring, ComPtr<CStandinRecord>> m_objects;  // by id, gone ones too while a test may read them
    size_t m_objectsThinnedAt = 0;
    CParameterStore m_parameters;
};

// The engine's parameter object: every set is journalled and kept.
class CStandinParameterObject final : public CStandinObject, public IRenderParameterObject {
public:
    CStandinParameterObject() : CStandinObject(L"CStandinParameterObject", L"params"), m_parameters(*m_record) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IRenderParameterObject)) return GetInterface(static_cast<IRenderParameterObject*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP SetIntParameter(BSTR name, LONG value) override
    {
        return m_parameters.Set(L"SetIntParameter", name, L"%d", int(value));
    }

private:
    CParameterStore m_parameters;
};

} // namespace

namespace standin {

HRESULT CreateParameterObject(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinParameterObject>(iid, object);
}

HRESULT CreateRenderEngine(IUnknown* outer, REFIID iid, void** object, REFCLSID created)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinRenderEngine>(iid, object, created);
}

} // namespace standin
