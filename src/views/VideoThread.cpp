#include "views/VideoThread.h"

#include <cassert>

#include "core/KRXMLParser.h"
#include "core/Log.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "app/CorvixMavrenProxy.h"
#include "views/FramePacing.h"
#include "views/VideoShaders.h"

namespace {

constexpr wchar_t kShaderTemplate[] =
    L"<object id=\"ccshader_chromakey\" type=\"pixshader\">\r\n\t<data />\r\n</object>";

// What the engine's configuration reads and writes besides the engine itself.
struct EngineSetup {
    IRenderEngine& engine;
    CCorvixMavrenDlg& dlg;
    LONG texFilter = 0;
};

// One property exchange of the configuration; results are not checked, and a
// failed read leaves its target as it was.
struct EngineSettingStep {
    const wchar_t* name;
    void (*run)(EngineSetup& setup, BSTR name);
};

void ReadText(IRenderEngine& engine, BSTR name, CString& target)
{
    BStr text;
    if (SUCCEEDED(engine.GetParameter(name, text.Put()))) target = text.ToString();
}

// Before the engine is initialised.
const EngineSettingStep kDeviceSteps[] = {
    {L"adapter", [](EngineSetup& s, BSTR n) { s.engine.SetInt64Parameter(n, s.dlg.m_options.mixerAdapter.load()); }},
};

// After it: what the device offers, and the screen-capture and multi-GPU options.
const EngineSettingStep kConfigurationSteps[] = {
    {L"swgfx",
     [](EngineSetup& s, BSTR n) {
         LONG value = 0;
         if (SUCCEEDED(s.engine.GetIntParameter(n, &value))) s.dlg.m_softwareGraphics = value;
     }},
    {L"msaacaps", [](EngineSetup& s, BSTR n) { ReadText(s.engine, n, s.dlg.m_options.msaaCaps); }},
    {L"objtype\\screenw8\\mipmaps",
     [](EngineSetup& s, BSTR n) { s.engine.SetIntParameter(n, s.dlg.m_settings.m_scrCap.m_w8MipMaps ? 1 : 0); }},
    {L"objtype\\screen\\frametime",
     [](EngineSetup& s, BSTR n) { s.engine.SetInt64Parameter(n, s.dlg.m_settings.m_scrCap.m_frameTime); }},
    {L"objtype\\screen\\magfilter",
     [](EngineSetup& s, BSTR n) { s.engine.SetParameter(n, BStr(s.dlg.m_settings.m_scrCap.m_magFilter)); }},
    {L"slicrossfire", [](EngineSetup& s, BSTR n) { s.engine.SetIntParameter(n, s.dlg.m_options.sliCrossfire); }},
    {L"texfilter", [](EngineSetup& s, BSTR n) { s.engine.GetIntParameter(n, &s.texFilter); }},
};

template <size_t N> void RunSteps(const EngineSettingStep (&steps)[N], EngineSetup& setup)
{
    for (const EngineSettingStep& step : steps) step.run(setup, BStr(step.name));
}

} // namespace

HRESULT CreateShaderObject(IRenderEngine* engine, const wchar_t* id, const wchar_t* program,
                           ComPtr<IRenderEngineObject>& object)
{
    RETURN_HR_IF_NULL(E_POINTER, engine);
    CKRXMLParser2 xml;
    CString text;
    RETURN_IF_FAILED(xml.LoadXml(kShaderTemplate));
    RETURN_IF_FAILED(xml.SetAttribute(L"id", id));
    RETURN_IF_FAILED(xml.SetAttribute(L"data\\value", program));
    RETURN_IF_FAILED(xml.GetXml(text));
    ComPtr<IRenderEngineObject> created;
    RETURN_IF_FAILED(engine->CreateObject(BStr(text), nullptr, created.Put()));
    object = created;
    return S_OK;
}

CVideoThread::~CVideoThread()
{
    Stop();
    for (size_t slot = kShaderSlots; slot-- > 0;) m_shaderObjects[slot].Reset();
    m_referenceClock.Reset();
    m_renderEngine.Reset();
}

DWORD CVideoThread::ThreadProc()
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    ComPtr<IRenderEngine> engine = m_renderEngine;
    ComPtr<IReferenceClock> clock;
    if (engine) engine.As(clock);
    if (!engine || !clock) {
        DWORD request = 0;
        while (!CheckRequest(&request)) WaitForSingleObject(RequestEvent(), INFINITE);
        Reply(0);
        return 0;
    }
    CFramePacer pacer(*clock.Get(), RequestEvent());
    for (;;) {
        DWORD request = 0;
        if (CheckRequest(&request)) break;
        int64_t frameTime = 0;
        int32_t delayMs = 0;
        if (m_mainDlg) {
            ScopedLock lock(m_mainDlg->m_options.frameTimingLock);
            frameTime = m_mainDlg->m_frameTime;
            delayMs = m_mainDlg->m_options.framePrePost;
        }
        // A request comes before the frame.
        if (!pacer.WaitForFrame(frameTime, delayMs)) continue;
        REFERENCE_TIME frameStart = 0;
        clock->GetTime(&frameStart);
        ComposeFrame(frameStart, pacer.Due());
        pacer.FrameDone(frameTime);
    }
    Reply(0);
    return 0;
}

HRESULT CVideoThread::Restart()
{
    assert(!m_sceneLock.IsHeldByCurrentThread());
    Stop();
    return Create() ? S_OK : E_FAIL;
}

HRESULT CVideoThread::Stop()
{
    assert(!m_sceneLock.IsHeldByCurrentThread());
    CAMThread2::Stop();
    return S_OK;
}

void CVideoThread::GetRenderEngine(IRenderEngine** engine) const
{
    m_renderEngine.CopyTo(engine);
}

HRESULT CVideoThread::InitRenderEngine(HWND window)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_mainDlg);
    CCorvixMavrenDlg& dlg = *m_mainDlg;
    m_startupWindow = window;

    const bool engine3 = (dlg.m_flags & CCorvixMavrenDlg::kFlagRenderEngine3) != 0;
    RETURN_IF_FAILED(CoCreateInstance(engine3 ? CLSID_RenderEngine3 : CLSID_RenderEngine, nullptr, CLSCTX_ALL,
                                      __uuidof(IRenderEngine), m_renderEngine.PutVoid()));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, m_renderEngine);
    IRenderEngine& engine = *m_renderEngine.Get();
    EngineSetup setup{engine, dlg};

    RunSteps(kDeviceSteps, setup);
    const HRESULT initialized = engine.Initialize(window);
    if (FAILED(initialized)) {
        BStr error;
        const CAutomationHold automation(dlg.m_appEvents.GetConsumer());
        if (engine.GetParameter(BStr(L"error"), error.Put()) == S_OK && error.Length() > 0 && automation)
            automation->Fire_OnEvent(BStr(L"RE init fail"), error.Get(), nullptr);
        return initialized;
    }
    RunSteps(kConfigurationSteps, setup);
    LogPrintf(L"tex filter supported %08X, aa %s\n", unsigned(setup.texFilter), dlg.m_options.msaaCaps);

    RETURN_HR_IF(E_NOINTERFACE, FAILED(m_renderEngine.As(m_referenceClock)) || !m_referenceClock);
    {
        ScopedLock lock(dlg.m_options.frameTimingLock);
        engine.SetFrameTime(dlg.m_frameTime);
    }

    for (const VideoShaderRow& row : VideoShaderTable()) {
        CString program;
        RETURN_IF_FAILED(DecodeShaderProgram(engine3 ? row.model4 : row.model23, program));
        if (program.IsEmpty()) continue;
        RETURN_IF_FAILED(CreateShaderObject(&engine, row.id, program, m_shaderObjects[row.slot]));
    }
    return Create() ? S_OK : E_FAIL;
}
