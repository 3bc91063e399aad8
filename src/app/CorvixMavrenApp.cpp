#include "app/CorvixMavrenApp.h"

#include <commctrl.h>

#include <vector>

#include "core/GdiplusStartup.h"
#include "core/Log.h"
#include "core/SystemVersion.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

constexpr uint32_t kDefaultEngineFlags = 9;
constexpr int kStartupFailedExitCode = 1;

} // namespace

CString GetModulePaths(HMODULE module)
{
    std::vector<wchar_t> buffer(512);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return CString();
        if (length < buffer.size()) return CString(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

CString MakeExePath(HMODULE module, const wchar_t* name)
{
    const CString path = GetModulePaths(module);
    if (!name || path.IsEmpty()) return path;
    const int slash = path.ReverseFind(L'\\');
    if (slash < 0) return CString();
    CString result;
    result.Format(L"%s%s", path.Left(slash + 1), name);
    return result;
}

CCorvixMavrenApp::~CCorvixMavrenApp()
{
    if (m_mainWindow) ExitInstance();
}

BOOL CCorvixMavrenApp::InitInstance()
{
    m_programPath = GetModulePaths(nullptr);
    const int slash = m_programPath.ReverseFind(L'\\');
    m_programFolder = slash < 0 ? m_programPath : m_programPath.Left(slash);
    m_programName = slash < 0 ? m_programPath : m_programPath.Mid(slash + 1);
    ProcessVersionFlags();

    m_gdiplusStarted = EnsureGdiplusStarted();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    m_comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

    m_engineFlags = kDefaultEngineFlags;
    HRESULT created = S_OK;
    m_mainWindow = std::make_unique<CCorvixMavrenDlg>(nullptr, nullptr, m_engineFlags, nullptr, &created);
    if (FAILED(created)) {
        LogPrintf(L"CorvixMavren: the main window could not be made (0x%08X)", unsigned(created));
        return FALSE;
    }
    // The classic form: the main window itself is shown.
    if (!m_mainWindow->Create(CCorvixMavrenDlg::kTemplateId) || FAILED(m_mainWindow->m_startup.result)) {
        LogPrintf(L"CorvixMavren: start-up failed (0x%08X)", unsigned(m_mainWindow->m_startup.result));
        return FALSE;
    }
    m_mainWindow->ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CCorvixMavrenApp::Run()
{
    MSG message;
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return int(message.wParam);
        if (got < 0) return kStartupFailedExitCode;
        if (m_mainWindow && m_mainWindow->PreTranslateMessage(&message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

int CCorvixMavrenApp::ExitInstance()
{
    if (m_mainWindow) {
        m_mainWindow->DestroyWindow();
        m_mainWindow.reset();
    }
    if (m_gdiplusStarted) ShutdownGdiplusForGood(), m_gdiplusStarted = false;
    if (m_comStarted) ::CoUninitialize(), m_comStarted = false;
    return 0;
}

int RunApplication()
{
    CCorvixMavrenApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return kStartupFailedExitCode;
    }
    const int code = app.Run();
    const int exitCode = app.ExitInstance();
    return code ? code : exitCode;
}
