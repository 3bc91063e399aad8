// Screen sources: the capturable windows of other programs, the window a source
// captures found again after it changed, and the text that names a source.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/StartProcess.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CaptureWindows.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/VideoSourcePlace.h"
#include "platform/Handles.h"
#include "sources/ScreenTarget.h"
#include "views/MonitorList.h"

namespace {

// The helpers' windows, each in a process of its own, copied under the names given.
class HelperWindows {
public:
    HelperWindows()
    {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_source = self;
        m_source = m_source.Left(m_source.ReverseFind(L'\\') + 1) + L"WindowHelper.exe";
        m_folder.Format(L"%s\\corvix-windows-%u\\", TempFolder().GetString(), GetCurrentProcessId());
        CreateDirectoryW(m_folder, nullptr);
        m_stopName = FormatString(L"CorvixWindowHelperStop%u", GetCurrentProcessId());
        m_stop.Reset(CreateEventW(nullptr, TRUE, FALSE, m_stopName));
    }
    ~HelperWindows()
    {
        SetEvent(m_stop.Get());
        for (const UniqueHandle& process : m_processes) WaitForSingleObject(process.Get(), 60000);
        for (const CString& copy : m_copies) DeleteFileW(copy);
        RemoveDirectoryW(m_folder);
    }

    // A window of the program 'image', as a child of 'parent' when given.
    HWND Open(const wchar_t* image, const wchar_t* windowClass, const wchar_t* title, HWND parent = nullptr)
    {
        const CString copy = m_folder + image;
        if (std::find(m_copies.begin(), m_copies.end(), copy) == m_copies.end()) {
            CopyFileW(m_source, copy, FALSE);
            m_copies.push_back(copy);
        }
        UniqueHandle ready(CreateEventW(nullptr, FALSE, FALSE, m_stopName + L"-ready"));
        CString command = FormatString(L"\"%s\" %s \"%s\" \"%s\"", copy.GetString(), m_stopName.GetString(), windowClass, title);
        if (parent) command += FormatString(L" %I64d", int64_t(reinterpret_cast<INT_PTR>(parent)));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!StartProcess(nullptr, command.GetBuffer(command.GetLength()), FALSE, startup, process))
            return nullptr;
        CloseHandle(process.hThread);
        m_processes.emplace_back(process.hProcess);
        if (WaitForSingleObject(ready.Get(), 60000) != WAIT_OBJECT_0) return nullptr;
        return parent ? FindWindowExW(parent, nullptr, windowClass, nullptr) : FindWindowW(windowClass, title);
    }

private:
    static CString TempFolder()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        CString folder(temp);
        folder.TrimRight(L"\\");
        return folder;
    }

    CString m_source, m_folder, m_stopName;
    UniqueHandle m_stop;
    std::vector<UniqueHandle> m_processes;
    std::vector<CString> m_copies;
};

bool Listed(HWND window)
{
    const std::vector<HWND> windows = ListCaptureWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

CString LowerImage(HWND window)
{
    CString image;
    GetWindowProcessImageName(window, image);
    image.MakeLower();
    return image;
}

CString Attribute(const CString& xml, const wchar_t* name)
{
    CKRXMLParser2 parser;
    if (FAILED(parser.LoadXml(xml))) return L"<unreadable>";
    return parser.GetAttributeValue(name, L"<missing>");
}

CString ScreenXml(const CString& module, const wchar_t* title, const wchar_t* windowClass, HWND window)
{
    CKRXMLParser2 xml;
    xml.LoadXml(L"<screen left=\"0\" top=\"0\" width=\"0\" height=\"0\"/>");
    xml.SetAttribute(L"module", module);
    xml.SetAttribute(L"window", title);
    xml.SetAttribute(L"class", windowClass);
    xml.SetAttribute(L"hwnd", FormatString(L"%I64d", int64_t(reinterpret_cast<INT_PTR>(window))));
    CString text;
    xml.GetXml(text);
    return text;
}

class ScreenSources : public ::testing::Test {
protected:
    // Searches for the source's window, remembering nothing from earlier checks;
    // the result and the changed flag.
    std::pair<HRESULT, bool> Search(CVideoSourcePlace& source)
    {
        bool changed = false;
        ScreenTarget target;
        const HRESULT result = CCorvixMavrenDlg::CheckScreenTarget(source, target, nullptr, changed);
        return {result, changed};
    }
    static HWND Stored(const CVideoSourcePlace& source)
    {
        return reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoi64(Attribute(source.m_item, L"hwnd"), nullptr, 10)));
    }

    HelperWindows helpers;
};

TEST_F(ScreenSources, CapturableWindowsAndTheirTexts)
{
    const HWND editor = helpers.Open(L"editor.exe", L"CorvixEditorFrame", L"Hello");
    const HWND blank = helpers.Open(L"editor.exe", L"CorvixBlankFrame", L"   ");
    ASSERT_TRUE(editor && blank);
    CString text;
    GetWindowTitle(editor, text);
    EXPECT_EQ(text, L"Hello");
    GetWindowClassName(editor, text);
    EXPECT_EQ(text, L"CorvixEditorFrame");
    EXPECT_TRUE(EndsWith(LowerImage(editor), L"\\editor.exe")) << LowerImage(editor).GetString();
    GetWindowTitle(nullptr, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(Listed(editor));
    EXPECT_TRUE(Listed(blank));  // only an empty title is left out

    // A window of the studio's own process is never offered.
    const HWND own = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"Own window", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                     nullptr, nullptr, nullptr, nullptr);
    ShowWindow(own, SW_SHOWNOACTIVATE);
    EXPECT_FALSE(Listed(own));
    DestroyWindow(own);
}

TEST_F(ScreenSources, AStoreFrameIsListedWithItsContentAndNamedByIt)
{
    const HWND frame = helpers.Open(L"framehost.exe", L"ApplicationFrameWindow", L"Store App");
    ASSERT_TRUE(frame);
    EXPECT_FALSE(Listed(frame));  // no content: suspended
    EXPECT_TRUE(EndsWith(LowerImage(frame), L"\\framehost.exe"));
    const HWND content = helpers.Open(L"storeapp.exe", L"Windows.UI.Core.CoreWindow", L"Store App", frame);
    ASSERT_TRUE(content);
    EXPECT_TRUE(Listed(frame));
    EXPECT_TRUE(EndsWith(LowerImage(frame), L"\\storeapp.exe")) << LowerImage(frame).GetString();
}

TEST_F(ScreenSources, TheWindowIsFoundAgainByProgramTitleAndClass)
{
    const HWND editor = helpers.Open(L"editor.exe", L"CorvixEditorFrame", L"Editor - a.txt");
    const HWND other = helpers.Open(L"editor.exe", L"CorvixToolFrame", L"Tools");
    ASSERT_TRUE(editor && other);
    const CString module = LowerImage(editor);
    CVideoSourcePlace source;

    // The stored window as it was: nothing changes.
    source.m_item = ScreenXml(module, L"Editor - a.txt", L"CorvixEditorFrame", editor);
    EXPECT_EQ(Search(source), std::make_pair(HRESULT(0), false));
    EXPECT_EQ(Stored(source), editor);

    // Its title changes: lost without following the title, kept with it.
    SetWindowTextW(editor, L"Editor - b.txt");
    EXPECT_EQ(Search(source), std::make_pair(HRESULT(1), true));
    EXPECT_EQ(Stored(source), nullptr);
    source.m_item = ScreenXml(module, L"Editor - a.txt", L"CorvixEditorFrame", editor);
    source.m_scrCapTrackWindowTitle = 1;
    EXPECT_EQ(Search(source), std::make_pair(HRESULT(0), false));
    EXPECT_EQ(Attribute(source.m_item, L"window"), L"Editor - b.txt");

    // Lost handle: the class finds it, then only the program.
    source.m_item = ScreenXml(module, L"Old title", L"CorvixEditorFrame", nullptr);
    EXPECT_EQ(Search(source), std::make_pair(HRESULT(0), true));
    EXPECT_EQ(Stored(source), editor);
    EXPECT_EQ(Attribute(source.m_item, L"window"), L"Editor - b.txt");
    source.m_item = ScreenXml(module, L"Old title", L"GoneFrame", nullptr);
    EXPECT_EQ(Search(source).first, 0);
    EXPECT_TRUE(Stored(source) == editor || Stored(source) == other);
    EXPECT_EQ(Attribute(source.m_item, L"class"), Stored(source) == editor ? L"CorvixEditorFrame" : L"CorvixToolFrame");

    // Hidden, and the only match: not found.
    source.m_scrCapTrackWindowTitle = 0;
    source.m_item = ScreenXml(module, L"Tools", L"CorvixToolFrame", other);
    ShowWindow(other, SW_HIDE);
    EXPECT_EQ(Search(source), std::make_pair(HRESULT(1), true));
    EXPECT_EQ(Attribute(source.m_item, L"hwnd"), L"0");
    EXPECT_EQ(Attribute(source.m_item, L"module"), module);

    // Unreadable text: the error, the text kept.
    source.m_item = L"<screen module=";
    EXPECT_TRUE(FAILED(Search(source).first));
    EXPECT_EQ(source.m_item, L"<screen module=");
}

TEST(ScreenSourceNames, DescriptionsOfRegionsMonitorsAndWindows)
{
    CMonitorList monitors;
    monitors.Refresh();
    CString firstMonitor, firstText = L"Desktop (not available)";
    if (!monitors.m_monitors.empty()) {
        MONITORINFOEXW info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(monitors.m_monitors[0].monitor, &info);
        firstMonitor = info.szDevice;
        const RECT& rect = monitors.m_monitors[0].rect;
        firstText.Format(L"Desktop 1 (%d, %d) - %d x %d", int(rect.left), int(rect.top), int(rect.right - rect.left),
                         int(rect.bottom - rect.top));
    }
    const struct {
        CString xml;
        CString expected;
    } cases[] = {
        {L"<screen left=\"10\" top=\"20\" width=\"640\" height=\"360\"/>", L"Desktop region (10, 20) - 640 x 360"},
        {L"<screen left=\"0\" top=\"0\" width=\"0\" height=\"0\" desktop=\"\\\\.\\UNPLUGGED9\"/>", L"Desktop (not available)"},
        {FormatString(L"<screen desktop=\"%s\"/>", firstMonitor.GetString()), firstText},
        {L"<screen module=\"c:\\apps\\Editor.exe\" window=\"Notes\"/>", L"Window \"Notes\" in \"editor.exe\" process"},
        {L"<screen module=\"editor.exe\" window=\"Notes\" left=\"5\" top=\"6\" width=\"70\" height=\"80\"/>",
         L"Window region \"Notes\" in \"editor.exe\" process (5, 6) - 70 x 80"},
    };
    for (const auto& c : cases) {
        if (c.xml.Find(L"desktop=\"\"") >= 0) continue;  // no monitor to name
        CString text;
        EXPECT_EQ(CCorvixMavrenDlg::DescribeScreenSource(c.xml, text), S_OK) << c.xml.GetString();
        EXPECT_EQ(text, c.expected) << c.xml.GetString();
    }
    CString text = L"kept";
    EXPECT_TRUE(FAILED(CCorvixMavrenDlg::DescribeScreenSource(L"<screen", text)));
}

} // namespace
