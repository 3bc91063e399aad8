// End to end: a copy of the studio program in a folder of its own, with its
// settings file beside it, starts as the HTML shell: a "CorvixMavrenShellMain"
// window titled after the main window, the browser host set up and the index
// page loaded (read from the stand-ins' journal file), and a WM_CLOSE ends it
// with exit code 0 after the host's shutdown, its log lines in the dated log
// file. With "singleinstance" and "index_title", a second copy exits and
// restores the first one's minimised window, while a classic copy
// ("no-htmlindex") starts beside it. A second shell opens off the first, with
// "index_track" off the placement the last shell left. A page file as the start
// page makes its calls on window.external and gets their replies and answers;
// another opens a named window with a render duplicate, calls a test plug-in,
// enciphers a text and deciphers it again and fetches web content from a
// loopback server of this test. Every wait is bounded.
#include "WindowsPath.h"
#include "html/DownloadServer.h"
#include "common/StartProcess.h"
#include "StartupBox.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr DWORD kStartWaitMs = 60000;
constexpr DWORD kExitWaitMs = 30000;
constexpr const wchar_t *kShellClass = L"CorvixMavrenShellMain";

bool g_ok = true;

void Check(bool condition, const char *what) {
  printf("%s: %s\n", condition ? "ok" : "FAILED", what);
  g_ok = g_ok && condition;
}

std::string ReadAll(const std::wstring &path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Narrow(const std::wstring &text) {
  std::string narrow;
  for (wchar_t c : text)
    narrow += char(c);
  return narrow;
}

void WriteText(const std::wstring &path, const std::string &text) {
  std::ofstream(path.c_str(), std::ios::binary) << text;
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr))
    return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t *locked = static_cast<const wchar_t *>(GlobalLock(data))) {
      text = locked;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

struct Copy {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
  ~Copy() {
    if (!process.hProcess)
      return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

struct Search {
  DWORD processId;
  bool classic;
  HWND found = nullptr;
};

// The shell's window of the process, or in the classic form its visible main
// window.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM data) {
  auto &search = *reinterpret_cast<Search *>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {}, title[64] = {};
  GetClassNameW(window, name, 64);
  GetWindowTextW(window, title, 64);
  // Either window is shown once its start-up is over (title set, page asked for).
  const bool match = (search.classic ? wcsncmp(title, L"Corvix Mavren #", 15) == 0
                                     : wcscmp(name, kShellClass) == 0) &&
                     IsWindowVisible(window);
  if (owner != search.processId || !match)
    return TRUE;
  search.found = window;
  return FALSE;
}

bool Start(const std::wstring &program, const std::wstring &words, Copy &copy) {
  const bool classic = words.find(L"no-htmlindex") != std::wstring::npos;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring commandLine = L"\"" + program + L"\" " + words;
  if (!StartProcess(program.c_str(), commandLine.data(), FALSE, startup, copy.process))
    return false;
  const ULONGLONG deadline = GetTickCount64() + kStartWaitMs;
  Search search{copy.process.dwProcessId, classic};
  while (!search.found && GetTickCount64() < deadline) {
    EnumWindows(FindWindowOf, LPARAM(&search));
    if (!search.found &&
        WaitForSingleObject(copy.process.hProcess, 100) == WAIT_OBJECT_0)
      break;
  }
  copy.window = search.found;
  return copy.window != nullptr;
}

DWORD WaitForExit(Copy &copy) {
  if (WaitForSingleObject(copy.process.hProcess, kExitWaitMs) != WAIT_OBJECT_0)
    return 99;
  DWORD code = 99;
  GetExitCodeProcess(copy.process.hProcess, &code);
  return code;
}

std::wstring Title(HWND window) {
  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  return title;
}

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// The window exists before the shell shows it and navigates: wait for those
// steps rather than read them at once.
template <class Done> bool WaitUntil(Done done) {
  const ULONGLONG deadline = GetTickCount64() + kStartWaitMs;
  while (!done()) {
    if (GetTickCount64() >= deadline)
      return false;
    Sleep(50);
  }
  return true;
}

const char *const kSettings = R"(<?xml version="1.0"?>
<configuration>
  <appSettings>
    <param key="registry" value="Software\CorvixMavrenE2E\Index" />
    %EXTRA%
  </appSettings>
</configuration>
)";

void WriteSettings(const std::wstring &program, const std::string &extra) {
  std::string text = kSettings;
  text.replace(text.find("%EXTRA%"), 7, extra);
  WriteText(program + L".config", text);
}

// Starts the shell with the page file 'name' of its folder as its start page
// and waits until the stand-in browser made every call of it; false when no
// shell window showed.
bool StartWithPageFile(const std::wstring &program, const std::string &name,
                       const std::wstring &journal, Copy &shell) {
  WriteSettings(program, R"(<param key="startuphtml" value=")" + name + R"(" />)");
  Check(Start(program, L"", shell), "the shell with a page file");
  if (!shell.window)
    return false;
  Check(WaitUntil([&] { return Contains(ReadAll(journal), "browser: PageFileDone()"); }),
        "every call of the page file made");
  return true;
}

void CloseShell(Copy &shell) {
  PostMessageW(shell.window, WM_CLOSE, 0, 0);
  Check(WaitForExit(shell) == 0, "the shell with a page file ends with 0");
}

// The call id that a page call of the journal replied (VT_I4), or -1.
int ReplyId(const std::string &lines, const std::string &name) {
  const std::string marker = "browser: PageCall(" + name + ") = 0x00000000 VT_I4:";
  const size_t at = lines.find(marker);
  return at == std::string::npos ? -1 : atoi(lines.c_str() + at + marker.size());
}

// The answer of asynchronous call 'id' in frame "f", after the id.
bool Answered(const std::string &lines, int id, const std::string &answer) {
  return id >= 0 && Contains(lines, "OnAsyncCallback(" + std::to_string(id) + ", " + answer + ");, f)");
}

// A page that opens a named window with a render duplicate, calls a test
// plug-in of 'plugins', enciphers and deciphers a text and fetches three bytes
// of the loopback server; each answered as it should be.
void PlayPluginsWindowsAndWebContent(const std::wstring &program, const std::wstring &folder,
                                     const std::wstring &plugins) {
  const std::wstring journal = folder + L"\\journal-player.txt";
  SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", journal.c_str());
  const int port = download_server::Start();
  Check(port != 0, "the loopback server started");
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/bytes/3";
  WriteText(folder + L"\\player.calls",
            "# frame|name|arguments\n"
            "f|AppSetProperty|s:globalscriptdllpath|s:" + Narrow(plugins) + "\n"
            "f|AppSetProperty|s:globalscriptdllallownotsigned|s:1\n"
            // The plug-in list takes the load settings when it is next looked up.
            "f|CallDll|s:B.name\n"
            "f|AppSetProperty|s:globalscriptdll|s:TestScriptPluginB.dll\n"
            "f|CallDll|s:B.name\n"
            "f|NewWindow|s:w|s:dupworkspace,640,360\n"
            "f|EncryptString|s:corvix e2e text\n"
            "f|DecryptString|r:6\n"
            "f|GetWebContent|s:" + url + "\n");
  Copy shell;
  if (StartWithPageFile(program, "player.calls", journal, shell)) {
    const int window = ReplyId(ReadAll(journal), "NewWindow");
    const int content = ReplyId(ReadAll(journal), "GetWebContent");
    WaitUntil([&] { return Answered(ReadAll(journal), content, "\"xn6B\""); });
    WaitUntil([&] { return Contains(ReadAll(journal), "OnAsyncCallback(" + std::to_string(window) + ", '"); });
    const std::string lines = ReadAll(journal);
    Check(Contains(lines, "browser: PageCall(CallDll) = 0x00000000 VT_BSTR:B"), "the test plug-in answers CallDll");
    Check(window >= 0 && Contains(lines, "OnAsyncCallback(" + std::to_string(window) + ", '"),
          "NewWindow answers the window's handle");
    Check(!Contains(lines, "PageCall(EncryptString) = 0x00000000 VT_BSTR:corvix e2e text"),
          "EncryptString changes the text");
    Check(Contains(lines, "browser: PageCall(DecryptString) = 0x00000000 VT_BSTR:corvix e2e text"),
          "DecryptString gives the text back");
    Check(Answered(lines, content, "\"xn6B\""), "GetWebContent answers the server's bytes as Base64");
    CloseShell(shell);
  }
  download_server::Quit(port);
}

// The instance number in a shell's title ("Corvix Mavren #2"), or 0.
int InstanceOf(HWND window) {
  const std::wstring title = Title(window);
  const size_t at = title.rfind(L'#');
  return at == std::wstring::npos ? 0 : _wtoi(title.c_str() + at + 1);
}

// Another studio's box on the key the copies share, answered; then the window
// closed, and the studio ends by itself (one killed would leave its class
// objects registered for the next tests' clients).
void CloseStudio(Copy &copy, bool boxFirst) {
  if (boxFirst)
    WaitForBoxText(copy.process, kStartWaitMs);
  PostMessageW(copy.window, WM_CLOSE, 0, 0);
  Check(WaitForExit(copy) == 0, "a shell closed ends with 0");
}

// A later studio's shell opens a title bar's height lower and further right
// per earlier studio than where it would open alone: where a shell opens
// untracked, and with "index_track" where its last shell was left, within the
// work area.
void LaterStudiosOpenOffTheEarlierOnes(const std::wstring &program) {
  const int step = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYSIZEFRAME);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const POINT closedAt{100, 80};  // where the user left the tracked shell
  for (const bool tracked : {false, true}) {
    const std::string form = tracked ? "tracked: " : "untracked: ";
    WriteSettings(program, tracked ? R"(<param key="index_track" value="1" />)" : "");
    if (tracked) {
      Copy moved;
      Check(Start(program, L"", moved), (form + "a shell to move").c_str());
      if (!moved.window)
        continue;
      SetWindowPos(moved.window, nullptr, closedAt.x, closedAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      CloseStudio(moved, false);
    }
    Copy first, second;
    Check(Start(program, L"", first) && Start(program, L"", second), (form + "two shells").c_str());
    if (first.window && second.window) {
      RECT a{}, b{};
      GetWindowRect(first.window, &a);
      GetWindowRect(second.window, &b);
      const int earlier = InstanceOf(second.window) - InstanceOf(first.window);
      const long x = std::min(a.left + earlier * step, work.right - (b.right - b.left));
      const long y = std::min(a.top + earlier * step, work.bottom - (b.bottom - b.top));
      printf("%sfirst #%d at %ld,%ld; second #%d at %ld,%ld\n", form.c_str(), InstanceOf(first.window), a.left,
             a.top, InstanceOf(second.window), b.left, b.top);
      Check(earlier > 0 && b.left == x && b.top == y, (form + "the second opens off the first").c_str());
      if (tracked)
        Check(a.left == closedAt.x + (InstanceOf(first.window) - 1) * step &&
                  a.top == closedAt.y + (InstanceOf(first.window) - 1) * step,
              (form + "the first opens where the shell was left").c_str());
    }
    if (second.window)
      CloseStudio(second, true);
    if (first.window)
      CloseStudio(first, false);
  }
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 3) {
    printf("usage: e2e_index <CorvixMavren.exe> <folder of the test plug-ins>\n");
    return 2;
  }
  const std::wstring built = WindowsPath(argv[1]);

  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"CorvixIndexE2E" +
                              std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring program = folder + L"\\CorvixMavren.exe";
  const std::wstring journal = folder + L"\\journal.txt";
  if (!CopyFileW(built.c_str(), program.c_str(), FALSE)) {
    printf("cannot copy the program (%lu)\n", GetLastError());
    return 1;
  }
  SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", journal.c_str());

  // The shell as a user starts it.
  WriteSettings(program, "");
  {
    Copy shell;
    Check(Start(program, L"p:global:logoutput=l-%DATE.txt", shell),
          "a CorvixMavrenShellMain window");
    if (shell.window) {
      const std::wstring title = Title(shell.window);
      printf("title \"%s\"\n", Narrow(title).c_str());
      Check(title.rfind(L"Corvix Mavren #", 0) == 0,
            "titled after the main window");
      Check(WaitUntil([&] { return IsWindowVisible(shell.window) != FALSE; }),
            "shown");
      // A drive path is loaded as a URL with slashes.
      std::string indexPage =
          "browser: LoadUrl(" + Narrow(folder) + "/corvixindex.html)";
      for (char &c : indexPage)
        c = c == '\\' ? '/' : c;
      const std::string tag = "processtag: SetTag(pid-" +
                              std::to_string(shell.process.dwProcessId) + ")";
      WaitUntil([&] {
        const std::string sofar = ReadAll(journal);
        return Contains(sofar, indexPage) && Contains(sofar, tag);
      });
      const std::string lines = ReadAll(journal);
      Check(Contains(lines, "cmd=\"--enable-media-stream\"") &&
                Contains(lines, "browser_subprocess_path=\"Corvix.bp.exe\""),
            "the browser host's set-up");
      Check(Contains(lines, indexPage), "the index page");
      Check(Contains(lines, tag), "the process tag");
      PostMessageW(shell.window, WM_CLOSE, 0, 0);
      Check(WaitForExit(shell) == 0, "WM_CLOSE ends it with 0");
      Check(Contains(ReadAll(journal), "host: Shutdown()"),
            "the host shut down");
    }
    WIN32_FIND_DATAW found{};
    HANDLE search =
        FindFirstFileW((folder + L"\\l-??????.txt").c_str(), &found);
    Check(search != INVALID_HANDLE_VALUE, "the dated log file");
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      const std::string log = ReadAll(folder + L"\\" + found.cFileName);
      Check(Contains(log, "] "), "log lines in it");
      // The folder holds no corvixindex.html: the log says which page is missing.
      Check(Contains(log, "the start-up page " + Narrow(folder) +
                              "\\corvixindex.html was not found"),
            "the missing start-up page is logged with its path");
    }
  }

  // One instance: the second copy brings the first one's window back and exits.
  WriteSettings(program,
                R"(<param key="singleinstance" value="CorvixMavrenE2EIndex" />
    <param key="index_title" value="Corvix Index E2E" />)");
  {
    Copy first, second;
    Check(Start(program, L"indexcmdshow=6", first), "the first copy");
    if (first.window) {
      Check(Title(first.window) == L"Corvix Index E2E",
            "titled by index_title");
      Check(IsIconic(first.window) != FALSE, "minimised by indexcmdshow=6");
      Start(program, L"", second);
      Check(WaitForExit(second) == 0, "the second copy exits");
      Check(second.window == nullptr, "without a window of its own");
      Check(IsIconic(first.window) == FALSE, "the first window restored");
      // The classic form takes no part in the single-instance check.
      Copy classic;
      Check(Start(program, L"no-htmlindex", classic),
            "a classic copy beside it");
      if (classic.window) {
        // It works on the settings key the first copy uses, and says so.
        const std::wstring told = WaitForBoxText(classic.process, kStartWaitMs);
        Check(told.find(L"Another studio is running on the settings key") == 0,
              "the classic copy tells of the studio on its key");
        PostMessageW(classic.window, WM_CLOSE, 0, 0);
        const ULONGLONG closed = GetTickCount64() + kExitWaitMs;
        while (IsWindow(classic.window) && GetTickCount64() < closed)
          WaitForSingleObject(classic.process.hProcess, 100);
        Check(!IsWindow(classic.window), "the classic copy's window closes");
      }
      PostMessageW(first.window, WM_CLOSE, 0, 0);
      Check(WaitForExit(first) == 0, "the first copy ends with 0");
    }
  }
  LaterStudiosOpenOffTheEarlierOnes(program);
  // A page's calls on window.external, played by the browser stand-in from the
  // page file "startuphtml" names: sent calls reply at once, asynchronous ones
  // answer in the calling frame. The page reads a file of its folder and copies
  // a text to the clipboard, which this process reads.
  WriteText(folder + L"\\fixture.txt", "abc");
  WriteText(folder + L"\\page.calls",
            "# frame|name|arguments\n"
            "f|AppGetProperty|s:resolution\n"
            "f|AppSetPropertyAsync|s:videoitemprop:e2e|s:v\n"
            "f|SceneActivate|s:0\n"
            "f|SceneDeactivate|s:token:{00000000-0000-0000-0000-000000000000}\n"
            "f|GetFileContent|s:" + Narrow(folder) + "\\fixture.txt\n"
            "f|CopyToClipboard|s:corvix e2e clipboard\n");
  {
    Copy shell;
    if (StartWithPageFile(program, "page.calls", journal, shell)) {
      // The asynchronous calls answer in the page's frame in their own time,
      // maybe after the page's last call.
      WaitUntil([&] {
        const std::string sofar = ReadAll(journal);
        return Contains(sofar, ", 0);, f)") && Contains(sofar, ", \"token:{") &&
               Contains(sofar, ", \"result:2147942487\");, f)");
      });
      const std::string lines = ReadAll(journal);
      Check(Contains(lines, "browser: PageCall(AppGetProperty) = 0x00000000 VT_BSTR:"),
            "AppGetProperty replies a text");
      Check(Contains(lines, "browser: PageCall(AppSetPropertyAsync) = 0x00000000 VT_I4:") &&
                Contains(lines, ", 0);, f)"),
            "AppSetPropertyAsync answers S_OK in its frame");
      Check(Contains(lines, ", \"token:{"), "SceneActivate answers a token");
      Check(Contains(lines, ", \"result:2147942487\");, f)"),
            "SceneDeactivate of an unknown token answers E_INVALIDARG");
      Check(Contains(lines, "browser: PageCall(GetFileContent) = 0x00000000 VT_BSTR:YWJj"),
            "GetFileContent replies the fixture as Base64");
      Check(ClipboardText() == L"corvix e2e clipboard", "CopyToClipboard puts the page's text on the clipboard");
      CloseShell(shell);
    }
  }
  PlayPluginsWindowsAndWebContent(program, folder, WindowsPath(argv[2]));
  // The copy's folder and the settings its main window kept go.
  WIN32_FIND_DATAW entry{};
  HANDLE files = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (files != INVALID_HANDLE_VALUE) {
    do
      DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
    while (FindNextFileW(files, &entry));
    FindClose(files);
  }
  RemoveDirectoryW(folder.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenE2E");
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenE2E");
  printf(g_ok ? "PASS\n" : "FAIL\n");
  return g_ok ? 0 : 1;
}
