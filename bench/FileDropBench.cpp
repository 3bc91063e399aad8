// Dropping a folder of 2,000 files on the sources list (WM_DROPFILES: the walk,
// the shortcut check of every path and a row for each file), against a plain
// FindFirstFileW walk of the same folder.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

#include "BenchHarness.h"
#include "mainwindow/FileDropListCtrl.h"

namespace {

constexpr int kFiles = 2000;

int RawWalk(const CString& folder)
{
    int files = 0;
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW(folder + L"\\*.*", &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            files += RawWalk(folder + L"\\" + found.cFileName);
        else
            ++files;
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return files;
}

// A drop handle of one path, as the shell makes it; the list frees it.
HDROP DropOf(const CString& path)
{
    const size_t characters = size_t(path.GetLength()) + 2;  // the path's end and the list's
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    wmemcpy(reinterpret_cast<wchar_t*>(header + 1), path.GetString(), size_t(path.GetLength()));
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

} // namespace

int main()
{
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);

    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    CString folder;
    folder.Format(L"%sfiledrop-bench-%u", temp, ::GetCurrentProcessId());
    ::CreateDirectoryW(folder, nullptr);
    for (int n = 0; n < kFiles; ++n) {
        CString file;
        file.Format(L"%s\\clip%04d.mp4", folder.GetString(), n);
        const HANDLE handle = ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }

    int result = 0;
    {
        CFileDropListCtrl list;
        list.SubclassWindow(::CreateWindowW(WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 400, 400, nullptr,
                                            nullptr, nullptr, nullptr));
        int walked = 0;
        const double walkSeconds = BestSeconds([&] { walked = RawWalk(folder); }, 3);
        const double dropSeconds = BestSeconds(
            [&] {
                list.SendMessage(LVM_DELETEALLITEMS);
                list.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(folder)));
            },
            3);
        if (walked != kFiles || list.SendMessage(LVM_GETITEMCOUNT) != kFiles) result = 1;
        ReportFigure("filedrop_folder_2000_files", dropSeconds * 1000.0, "ms", dropSeconds / walkSeconds);
    }

    for (int n = 0; n < kFiles; ++n) {
        CString file;
        file.Format(L"%s\\clip%04d.mp4", folder.GetString(), n);
        ::DeleteFileW(file);
    }
    ::RemoveDirectoryW(folder);
    ::CoUninitialize();
    return result;
}
