// End to end: a page that follows a view's sources list. A copy of the program
// in a folder of its own starts as the HTML shell; the browser stand-in plays a
// page file that loads a presentation of two items, subscribes to view 0's
// list, selects both items, orders them and highlights one. This client reads
// the page's calls and the notices the page was given from the stand-ins'
// journal file. Every wait is bounded.
// Usage: e2e_sourceslist <CorvixMavren.exe>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ShellProgram.h"
#include "WindowsPath.h"

namespace {

constexpr DWORD kWaitMs = 60000;
constexpr char kFirst[] = "{17E40000-0000-0000-0000-0000000000A1}", kSecond[] = "{17E40000-0000-0000-0000-0000000000A2}";

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text) narrow += char(c);
    return narrow;
}

// The last line of the journal holding 'part'; empty when there is none.
std::string LastLineWith(const std::string& lines, const std::string& part)
{
    const size_t at = lines.rfind(part);
    if (at == std::string::npos) return std::string();
    const size_t start = lines.rfind('\n', at);
    const size_t begin = start == std::string::npos ? 0 : start + 1;
    return lines.substr(begin, lines.find('\n', at) - begin);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        printf("usage: e2e_sourceslist <CorvixMavren.exe>\n");
        return 2;
    }
    const std::wstring built = WindowsPath(argv[1]);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"CorvixSourcesListE2E" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"\\CorvixMavren.exe", journal = folder + L"\\journal.txt";
    const std::wstring presentation = folder + L"\\two-items.MPres";
    Check(CopyFileW(built.c_str(), program.c_str(), FALSE) != FALSE, "the program copied");
    SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", journal.c_str());

    // The scene keeps its items bottom layer first: the second item is on top.
    std::ofstream(presentation.c_str(), std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<configuration cur=\"0\">\n"
           "  <placement name=\"Show\" id=\"{5CE4E000-0000-0000-0000-0000000000A0}\">\n"
           "    <item id=\"" << kFirst << "\" type=\"1\" item=\"first.mp4\"/>\n"
           "    <item id=\"" << kSecond << "\" type=\"1\" item=\"second.mp4\"/>\n"
           "  </placement>\n</configuration>\n";
    const std::string first = kFirst, second = kSecond;
    std::ofstream((folder + L"\\page.calls").c_str(), std::ios::binary)
        << "# frame|name|arguments\n"
           "f|AppCallFunc|s:loadpresets|s:" + Narrow(presentation) + "\n"
           "f|SourcesListSubscribeEvents|s:0\n"
           "f|SourcesListSelect|s:0|s:" + second + "," + first + "\n"
           "f|SourcesListSelect|s:0|s:" + first + ",{17E40000-0000-0000-0000-0000000000FF}\n"
           "f|SourcesListOrder|s:0|s:" + second + "," + first + "\n"
           "f|SourcesListHighlight|s:0|s:" + first + "\n";
    WriteShellConfig(program, "Software\\CorvixMavrenE2E\\SourcesList");

    PROCESS_INFORMATION process{};
    const bool started = StartProgram(program, folder, process);
    Check(started, "the program starts");
    if (started) {
        Check(WaitForPageFile(journal, kWaitMs), "every call of the page file made");
        const std::string selected = "ExecuteScriptInFrame(SourcesListSelect(0, \"" + second + "," + first + "\");, f)";
        const std::string highlighted = "ExecuteScriptInFrame(SourcesListHighlight(0, \"" + first + "\");, f)";
        // After the order the list is sent again, the second item now the lowest layer.
        const std::string firstDigits = first.substr(1, 36), secondDigits = second.substr(1, 36);
        const auto ordered = [&](const std::string& text) {
            const std::string last = LastLineWith(text, "ExecuteScriptInFrame(SourcesListUpdate(0, ");
            const size_t firstAt = last.find(firstDigits), secondAt = last.find(secondDigits);
            return firstAt != std::string::npos && secondAt != std::string::npos && secondAt < firstAt;
        };
        // The list's events reach the page in the studio's own time, maybe after its last call.
        const std::string lines = JournalOnce(journal, kWaitMs, [&](const std::string& text) {
            return text.find(selected) != std::string::npos && text.find(highlighted) != std::string::npos &&
                   ordered(text);
        });
        const auto has = [&lines](const std::string& part) { return lines.find(part) != std::string::npos; };
        Check(has("PageCall(AppCallFunc) = 0x00000000"), "the presentation loads");
        Check(has("PageCall(SourcesListSubscribeEvents) = 0x00000000"), "the page subscribes to view 0's list");
        Check(has("ExecuteScriptInFrame(SourcesListUpdate(0, \"%3C"), "the subscription sends the list");
        Check(has(selected), "the selection comes back in the page's order");
        Check(lines.find("SourcesListSelect(0, \"" + first + "\");") == std::string::npos,
              "a selection naming a missing item changes nothing");
        Check(has(highlighted), "the highlight reaches the page");
        Check(ordered(lines), "the order the page sent is the scene's");
        if (!AllChecksHeld()) printf("%s\n", lines.c_str());
        CloseShell(process);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenE2E\\SourcesList");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    printf(AllChecksHeld() ? "PASS\n" : "FAIL\n");
    return AllChecksHeld() ? 0 : 1;
}
