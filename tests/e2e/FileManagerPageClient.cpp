// End to end: the file-manager plug-in inside the studio program. A copy of the
// program in a folder of its own, with the signed plug-in beside it as its
// public script DLL ("globalscriptdll" in its settings file, which also holds
// the plug-in's media folder and the programs pages may start), starts as the
// HTML shell; the browser stand-in plays a page file whose calls reach the
// plug-in through CallDll, and this client reads their replies from the
// stand-ins' journal file. Every wait is bounded.
// Usage: e2e_filemanager <CorvixMavren.exe> <signed plug-in> <test root .pem> <helper program>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/TestRootTrust.h"
#include "ShellProgram.h"
#include "WindowsPath.h"

namespace {

constexpr DWORD kWaitMs = 60000;
constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Tessaly\\Dorvel";

// A path of the test's folder (plain ASCII) as the page file and the settings file write it.
std::string Narrow(const std::wstring& path) { return std::string(path.begin(), path.end()); }

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5) {
        printf("usage: e2e_filemanager <CorvixMavren.exe> <signed plug-in> <test root .pem> <helper program>\n");
        return 2;
    }
    const std::wstring built = WindowsPath(argv[1]), plugin = WindowsPath(argv[2]), root = WindowsPath(argv[3]);
    const std::wstring builtHelper = WindowsPath(argv[4]);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"CorvixFileManagerE2E" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"\\CorvixMavren.exe";
    const std::wstring journal = folder + L"\\journal.txt";
    Check(TrustTestRoot(root), "the test signing root is trusted");
    Check(CopyFileW(built.c_str(), program.c_str(), FALSE) &&
              CopyFileW(plugin.c_str(), (folder + L"\\CorvixFileManager.dll").c_str(), FALSE),
          "the program and the signed plug-in copied");
    // The program pages may start, allowed by its full path; its folder's name holds a blank.
    const std::wstring helper = folder + L"\\my tools\\helper.exe";
    CreateDirectoryW((folder + L"\\my tools").c_str(), nullptr);
    Check(CopyFileW(builtHelper.c_str(), helper.c_str(), FALSE) != FALSE, "the helper program copied");
    SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", journal.c_str());
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"Level");

    const std::string helperPath = Narrow(helper);
    const std::wstring shot = folder + L"\\shots\\shot.png";
    const std::string shotPath = Narrow(shot);
    // Calls are counted from 0: the helper's token is the reply of call 7 after its "token:".
    std::ofstream((folder + L"\\page.calls").c_str(), std::ios::binary)
        << "# frame|name|arguments\n"
           "f|CallDll|s:corvix.FileManager.SetValue|s:Level|s:5\n"
           "f|CallDll|s:corvix.FileManager.GetValue|s:Level\n"
           "f|CallDll|s:corvix.FileManager.SetValue|s:HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
           "\\Run\\CorvixE2E|s:evil.exe\n"
           "f|CallDll|s:corvix.FileManager.Nope\n"
           "f|CallDll|s:corvix.FileManager.Start\n"
           "f|CallDll|s:corvix.FileManager.ChangeDirectory|s:FileManager#0|s:..\\..\n"
           "f|CallDll|s:corvix.FileManager.ChangeDirectory|s:FileManager#0|s:clips\n"
           "f|CallDll|s:corvix.FileManager.RunProcess|s:\"" + helperPath + "\" linger 4000 5|s:show:0\n"
           "f|CallDll|s:corvix.FileManager.CheckProcess|r:7+6\n"
           "while:active|f|CallDll|s:corvix.FileManager.CheckProcess|r:7+6\n"
           "f|CallDll|s:corvix.FileManager.CheckProcess|r:7+6\n"
           "f|CallDll|s:corvix.FileManager.ChangeDirectory|s:FileManager#0|s:..\n"
           "f|CallDll|s:corvix.FileManager.RenameFile|s:FileManager#0|s:a.mp4|s:b.mp4\n"
           "f|CallDll|s:corvix.FileManager.DeleteFile|s:FileManager#0|s:sub/x.mp4\n"
           "f|CallDll|s:corvix.FileManager.DeleteFile|s:FileManager#0|s:b.mp4\n"
           "f|CallDll|s:corvix.FileManager.SaveScreenshotToFile|s:" + shotPath + "|s:iVBORw0KGgoAAA==\n";
    const std::string pluginPath = Narrow(folder + L"\\CorvixFileManager.dll");
    // The media folder the instance lists: a file and a folder.
    const std::wstring media = folder + L"\\media";
    CreateDirectoryW(media.c_str(), nullptr);
    CreateDirectoryW((media + L"\\clips").c_str(), nullptr);
    std::ofstream((media + L"\\a.mp4").c_str(), std::ios::binary) << "frames";
    CreateDirectoryW((media + L"\\sub").c_str(), nullptr);
    std::ofstream((media + L"\\sub\\x.mp4").c_str(), std::ios::binary) << "kept";
    // The plug-in's settings come from the program's settings file (the media folder
    // and the programs pages may start) and, for a name the file lacks, from the
    // plug-in's registry key (the extensions pages may write). The file wins: the
    // registry's media folder, which does not exist, is never read.
    const std::wstring registryMedia = folder + L"\\not the media";
    RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation", REG_SZ, registryMedia.c_str(),
                    DWORD((registryMedia.size() + 1) * sizeof(wchar_t)));
    RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"filemanagerext", REG_SZ, L"mp4,png", sizeof(L"mp4,png"));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"filemanagerapps");
    WriteShellConfig(program, "Software\\CorvixMavrenE2E\\FileManager",
                     "    <param key=\"MyMediaLocation\" value=\"" + Narrow(media) + "\" />\n"
                     "    <param key=\"filemanagerapps\" value=\"" + helperPath + "\" />\n"
                     "    <prop key=\"globalscriptdll\" value=\"" + pluginPath + "\" />\n");

    PROCESS_INFORMATION process{};
    const bool started = StartProgram(program, folder, process);
    Check(started, "the program starts");
    if (started) {
        Check(WaitForPageFile(journal, kWaitMs), "every call of the page file made");
        // The first load's events, in order, between Start and its reply: the
        // plug-in's list reaches the page from its own thread, maybe after the last call.
        const auto listInOrder = [](const std::string& text) {
            const size_t loading = text.find("OnDllListLoading();"), reset = text.find("OnDllListReset();");
            const size_t added = text.find("OnDllFileAdded('", reset == std::string::npos ? 0 : reset);
            const size_t updated = text.find("OnDllListUpdated();", added == std::string::npos ? 0 : added);
            return loading < reset && reset < added && added < updated && updated != std::string::npos;
        };
        const std::string lines = JournalOnce(journal, kWaitMs, listInOrder);
        const auto replied = [&](const char* reply) {
            return lines.find(std::string("browser: PageCall(CallDll) = 0x00000000 VT_BSTR:") + reply + "\n") !=
                   std::string::npos;
        };
        Check(replied("result:0"), "SetValue of Level answers result:0");
        Check(replied("5"), "GetValue of Level answers 5");
        Check(replied("result:2147942405"), "a Run-key path is refused");
        Check(replied("result:2147614723"), "an unknown verb answers DISP_E_MEMBERNOTFOUND");
        Check(replied("FileManager#0"), "Start answers the first instance's name");
        Check(replied("result:2147942487(PathAccessUnauthorizedException)"), "a folder outside the root is refused");
        Check(listInOrder(lines), "the page receives ListLoading, ListReset, FileAdded and ListUpdated in order");
        Check(lines.find("a.mp4") != std::string::npos && lines.find("clips") != std::string::npos,
              "the listing names the file and the folder");
        // The helper the page started: running, then its exit code once, then unknown.
        const size_t token = lines.find("VT_BSTR:token:{"), active = lines.find("VT_BSTR:active\n");
        const size_t exited = lines.find("VT_BSTR:exitcode:5\n");
        const size_t forgotten = lines.find("VT_BSTR:result:2147943568\n", exited == std::string::npos ? 0 : exited);
        Check(token != std::string::npos, "RunProcess of the allowed helper answers its token");
        Check(token < active && active < exited && exited != std::string::npos,
              "CheckProcess answers active while the helper runs, then exitcode:5");
        Check(forgotten != std::string::npos, "once its end is reported the token is unknown");
        // The page's file verbs on the listed folder, and a screenshot it saves.
        Check(replied("result:2147942416(Attempt to delete file outside of current directory)") &&
                  GetFileAttributesW((media + L"\\sub\\x.mp4").c_str()) != INVALID_FILE_ATTRIBUTES,
              "a name with a slash is refused and its file kept");
        Check(GetFileAttributesW((media + L"\\a.mp4").c_str()) == INVALID_FILE_ATTRIBUTES &&
                  GetFileAttributesW((media + L"\\b.mp4").c_str()) == INVALID_FILE_ATTRIBUTES,
              "RenameFile and DeleteFile rename and delete the listed file");
        Check(ReadAll(shot) == std::string("\x89PNG\r\n\x1a\n\0\0", 10), "the screenshot is saved as decoded");
        // Changes on disk reach the page: the rename and the delete above, then a file
        // copied into the listed folder with its metadata and thumbnail.
        const auto journalHas = [&](const char* call, const char* name, bool thumbnail) {
            const auto heard = [&](const std::string& now) {
                for (size_t at = now.find(call); at != std::string::npos; at = now.find(call, at + 1)) {
                    const std::string line = now.substr(at, now.find('\n', at) - at);
                    if (line.find(name) != std::string::npos &&
                        (!thumbnail || line.find("<thumbnail>") != std::string::npos))
                        return true;
                }
                return false;
            };
            return heard(JournalOnce(journal, kWaitMs, heard));
        };
        Check(journalHas("OnDllFileRenamed('", "b.mp4", false), "the page hears OnDllFileRenamed of the renamed file");
        Check(journalHas("OnDllFileRemoved('", "b.mp4", false), "the page hears OnDllFileRemoved of the deleted file");
        const std::wstring source = folder + L"\\source.mp4";
        std::ofstream(source.c_str(), std::ios::binary) << "frames";
        Check(CopyFileW(source.c_str(), (media + L"\\copied.mp4").c_str(), FALSE), "a file copied into the listed folder");
        Check(journalHas("OnDllFileAdded('", "copied.mp4", false), "the page hears OnDllFileAdded of the copied file");
        Check(journalHas("OnDllFileUpdated('", "copied.mp4", true),
              "the page hears OnDllFileUpdated of the copied file, with a thumbnail");
        if (!AllChecksHeld()) printf("%s\n", ReadAll(journal).c_str());
        CloseShell(process);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    HKEY run = nullptr;
    DWORD type = 0;
    const bool planted = RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                                       KEY_READ, &run) == ERROR_SUCCESS &&
                         RegQueryValueExW(run, L"CorvixE2E", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
    if (run) RegCloseKey(run);
    Check(!planted, "nothing written to the Run key");

    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"Level");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"filemanagerext");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"filemanagerapps");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenE2E\\FileManager");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    printf(AllChecksHeld() ? "PASS\n" : "FAIL\n");
    return AllChecksHeld() ? 0 : 1;
}
