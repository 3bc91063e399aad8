// The application's start-up of its windows: the browser host's set-up, the main
// window, and the index window of the HTML shell or the classic main window.
#include "app/CorvixMavrenApp.h"

#include <shlwapi.h>

#include <cwchar>

#include "app/CorvixHostContextCef.h"
#include "app/CorvixMavrenAppXML.h"
#include "core/KRXMLParser.h"
#include "core/Log.h"
#include "html/ControlHtmlDlg.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/StudioWindowPlace.h"
#include "platform/BStr.h"

namespace {

constexpr int kNewestOldBrowserBuild = 2987;
constexpr SIZE kIndexInitialSize{640, 360};
constexpr UINT kIndexWindowFlags = 32;

// The setting's text, or the default when it is absent.
CString Setting(const wchar_t* key, const wchar_t* defaultValue = nullptr)
{
    CString value;
    GetAppSetting(key, value, defaultValue);
    return value;
}

CString FromProgramFolder(const CString& path)
{
    return PathIsRelativeW(path) ? FormatString(L"%s\\%s", CCorvixMavrenDlg::GetProgramFolder(), path) : path;
}

} // namespace

bool IsOldBrowserVersion(const CString& version)
{
    const int at = version.Find(L"Chrome/");
    int numbers[4] = {};
    if (at < 0 || swscanf(version.GetString() + at, L"Chrome/%d.%d.%d.%d", &numbers[0], &numbers[1], &numbers[2],
                          &numbers[3]) != 4)
        return false;
    return numbers[2] <= kNewestOldBrowserBuild;
}

CString MakeBrowserStartupXml(const CString& version, bool versionRead, bool logging)
{
    CKRXMLParser document;
    document.Load(L"<configuration cmd=\"\" browser_subprocess_path=\"\" universal_access_from_file_urls=\"1\" "
                  L"file_access_from_file_urls=\"1\" cache_path=\"\" log_severity=\"default\"></configuration>",
                  FALSE);
    document.SetAttribute(L"cmd", Setting(L"cefcmd", L"--enable-media-stream"));
    document.SetAttribute(L"browser_subprocess_path", Setting(L"cefbp", L"Corvix.bp.exe"));
    CString cache = Setting(L"cefcache_path");
    if (!cache.IsEmpty()) cache = FromProgramFolder(cache);
    document.SetAttribute(L"cache_path", cache);
    document.SetAttribute(L"d3d_mode", Setting(L"cefd3d_mode"));
    document.SetAttribute(L"app_config", AppConfigurationText());
    if (logging) document.SetAttribute(L"logoutput", L"1");
    const bool old = versionRead && IsOldBrowserVersion(version);
    document.SetAttribute(L"background_color", old ? L"16777216" : L"4278190080");
    const CString modifier = Setting(L"cefua_modifier");
    if (versionRead && !modifier.IsEmpty()) document.SetAttribute(L"user_agent", version + L" " + modifier);
    BStr xml;
    document.GetXml(xml.Put());
    return CString(xml.Get());
}

CString BrowserParametersOf(const CString& configurationText)
{
    if (configurationText.IsEmpty()) return CString();
    CKRXMLParser document;
    if (FAILED(document.Load(configurationText, FALSE))) return CString();
    BStr xml;
    document.GetNodeXml(L"appSettings\\browser_parameters", TRUE, xml.Put(), L"");
    return CString(xml.Get()).TrimRight(L"\r\n");
}

bool ParseWindowSize(const CString& text, SIZE& size)
{
    const int comma = text.Find(L',');
    if (comma < 0 || text.Find(L',', comma + 1) >= 0) return false;
    wchar_t* end = nullptr;
    const CString first = text.Left(comma), second = text.Mid(comma + 1);
    const long width = wcstol(first, &end, 10);
    if (first.IsEmpty() || *end) return false;
    const long height = wcstol(second, &end, 10);
    if (second.IsEmpty() || *end || width <= 0 || height <= 0) return false;
    size = SIZE{width, height};
    return true;
}

BOOL CCorvixMavrenApp::CreateMainWindow()
{
    CString root = Setting(L"registry");
    if (root == L"-") {
        m_options.engineFlags |= CCorvixMavrenDlg::kFlagNoRegistry;
        root.Empty();
    }
    HRESULT created = S_OK;
    m_mainWindow = std::make_unique<CCorvixMavrenDlg>(
        nullptr, root.IsEmpty() ? nullptr : root.GetString(), m_options.engineFlags,
        m_options.vcamChannel.IsEmpty() ? nullptr : m_options.vcamChannel.GetString(), &created,
        m_propertyBag.Get());
    if (FAILED(created)) {
        LogPrintf(L"CorvixMavren: the main window could not be made (0x%08X)", unsigned(created));
        return FALSE;
    }
    CCorvixMavrenDlg& main = *m_mainWindow;
    // Logged already: told in the box of the first window that shows.
    if (!m_configurationProblem.IsEmpty()) main.m_startup.notices.insert(main.m_startup.notices.begin(), m_configurationProblem);
    if (!m_options.colourScheme.IsEmpty()) main.LoadMainDialogSkin(m_options.colourScheme);
    // The heads of the graph documents: capture and probe graphs (source filters
    // denied as "stdsrc" says), output graphs, replay graphs and audio graphs.
    // The main sound device is the window's own default. Configuration
    // properties set next may replace them.
    main.m_graphControl = FormatString(L"<graphcontrol debuggraph=\"1\" log=\"1\" denysourcefilters=\"%d\" />",
                                       m_options.denySourceFilters ? 1 : 0);
    main.m_outputs.graphControlStream = L"<graphcontrol debuggraph=\"1\" log=\"1\" denysourcefilters=\"0\" denyall=\"1\" />";
    main.m_outputs.graphControlReplay = L"<graphcontrol debuggraph=\"1\" log=\"1\" denysourcefilters=\"0\" denyall=\"0\" />";
    main.m_audio.graphControl = L"<graphcontrol debuggraph=\"1\" log=\"1\" />";
    for (const auto& [key, value] : m_options.properties) main.SetProperty(key, value, CCorvixMavrenDlg::kFullAccess);
    m_options.properties.clear();
    main.ApplyBlackListSettings();

    m_indexWindow = std::make_unique<CControlHtmlDlg>(nullptr, m_mainWindow.get());
    m_indexWindow->m_shell = 1;
    m_indexWindow->m_waitForPage = 1;
    return TRUE;
}

BOOL CCorvixMavrenApp::StartIndexWindow()
{
    CCorvixMavrenDlg& main = *m_mainWindow;
    CString placements = Setting(FormatString(L"wp.%s", CString(m_programName).MakeLower()));
    if (placements.IsEmpty()) placements = Setting(L"registrywp");
    if (!placements.IsEmpty()) main.m_trackedWindows.SetRegistryKey(placements);
    else main.m_trackedWindows.SetFile(m_programPath + L".wp.config");

    if (!main.Create(CCorvixMavrenDlg::kTemplateId) || FAILED(main.m_startup.result)) {
        LogPrintf(L"CorvixMavren: start-up failed (0x%08X)", unsigned(main.m_startup.result));
        return FALSE;
    }
    CControlHtmlDlg& index = *m_indexWindow;
    CHtmlWindowParams params;
    params.text = main.GetWindowText();
    SIZE initialSize = kIndexInitialSize, minimumSize{0, 0};
    params.flags = kIndexWindowFlags;
    index.m_windowName = L"index";
    index.SetConfiguration(m_browserParameters);
    CString page = Setting(L"startuphtml", L"corvixindex.html");
    if (page.Find(L"://") < 0) {
        page = FromProgramFolder(page);
        // The program holds no pages of its own: say why the shell stays blank.
        // A query after the file's name is the page's, not the file's.
        const int query = page.Find(L'?');
        if (::GetFileAttributesW(query < 0 ? page : page.Left(query)) == INVALID_FILE_ATTRIBUTES)
            LogPrintf(L"CorvixMavren: the start-up page %s was not found (setting \"startuphtml\"); the shell "
                      L"stays blank until a page is put there",
                      page.GetString());
    }
    CString value;
    if (GetAppSetting(L"index_initsize", value)) ParseWindowSize(value, initialSize);
    if (GetAppSetting(L"index_minsize", value)) ParseWindowSize(value, minimumSize);
    if (GetAppSetting(L"index_track", value)) params.track = _wtoi(value) != 0;
    if (GetAppSetting(L"index_flags", value)) params.flags += UINT(_wtoi(value));
    if (GetAppSetting(L"index_timeout", value)) params.timeout = wcstoul(value, nullptr, 10);
    if (GetAppSetting(L"index_bkgnd", value)) params.bkgnd = wcstoul(value, nullptr, 10);
    if (GetAppSetting(L"index_title", value)) params.text = value;
    params.cx = initialSize.cx, params.cy = initialSize.cy;
    params.min_cx = minimumSize.cx, params.min_cy = minimumSize.cy;
    index.ApplyWindowParams(params);
    index.SetPage(page);

    if (!CControlHtmlDlg::RegisterIndexWindowClass()) return FALSE;
    m_indexWindow->SetBrowserHost(m_browserHost.Get());
    if (!m_indexWindow->Create(CControlHtmlDlg::kIndexTemplateId)) return FALSE;
    if (FAILED(CCorvixHostContextCef::CreateInstance(m_hostContext))) return FALSE;
    CControlHtmlDlg* const shell = m_indexWindow.get();
    // The gate asks the page the shell shows, never the work running on the thread.
    m_hostContext->SetTarget(shell->m_browser.Get(), [shell] { return shell->ShowsFullAccessPage(); });
    m_indexWindow->SetHostContext(m_hostContext.Get());
    main.SetHostContext(m_hostContext.Get());
    // A tracked shell is placed as it first shows, from its restored placement.
    if (!params.track) PlaceOffEarlierStudios(m_indexWindow->m_hWnd, main.m_instance);
    m_indexWindow->ShowWindow(m_options.indexCmdShow);
    // The shell is the window that shows: start-up's notices are told over it.
    main.PostMessage(CCorvixMavrenDlg::kStartupNoticesMessage, WPARAM(m_indexWindow->m_hWnd), 0);
    return TRUE;
}

BOOL CCorvixMavrenApp::StartClassicWindow()
{
    CCorvixMavrenDlg& main = *m_mainWindow;
    if (!main.Create(CCorvixMavrenDlg::kTemplateId) || FAILED(main.m_startup.result)) {
        LogPrintf(L"CorvixMavren: start-up failed (0x%08X)", unsigned(main.m_startup.result));
        return FALSE;
    }
    PlaceOffEarlierStudios(main.m_hWnd, main.m_instance);
    main.ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}
