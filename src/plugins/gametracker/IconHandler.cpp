#include "plugins/gametracker/IconHandler.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "core/Base64Codec.h"
#include "core/FrameImageEncoder.h"
#include "core/GdiplusStartup.h"
#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

HINSTANCE g_module = nullptr;

struct AppWindowSearch {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK FindAppWindowProc(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<AppWindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW)) return TRUE;
    search->found = window;
    ::SetLastError(0);
    return FALSE;
}

bool BelongsTo(HWND window, DWORD processId)
{
    DWORD owner = 0;
    return window && ::IsWindow(window) && ::GetWindowThreadProcessId(window, &owner) && owner == processId;
}

} // namespace

void SetGameTrackerModule(HINSTANCE module) { g_module = module; }

CString IconToBase64Jpeg(HICON icon)
{
    GdiplusSession gdiplus;
    std::vector<BYTE> jpeg;
    std::string text;
    if (!gdiplus || FAILED(EncodeIconPicture(icon, L"image/jpeg", jpeg)) ||
        FAILED(CBase64Codec().Encode(jpeg.data(), jpeg.size(), text)))
        return CString();
    return CString(std::wstring(text.begin(), text.end()));
}

void IconHandler::SetIcon64(GameFingerprintDetails& details)
{
    const HWND window = reinterpret_cast<HWND>(details.WindowHandle);
    DWORD_PTR answer = 0;
    // A hung window is given up on after a second: the request waits no longer.
    HICON icon = ::SendMessageTimeoutW(window, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, kWindowAnswerMs, &answer)
                     ? reinterpret_cast<HICON>(answer)
                     : nullptr;
    if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICON));
    if (icon) {
        details.game.Icon64 = IconToBase64Jpeg(icon);
        return;
    }
    std::vector<wchar_t> path(std::max<size_t>(MAX_PATH, details.fileex.FullPath.GetLength() + 1), L'\0');
    wcsncpy(path.data(), details.fileex.FullPath, path.size() - 1);
    WORD index = 0;
    UniqueIcon own(::ExtractAssociatedIconW(g_module, path.data(), &index));
    if (reinterpret_cast<ULONG_PTR>(own.Get()) < 2) {
        own.Release();
        return;
    }
    details.game.Icon64 = IconToBase64Jpeg(own.Get());
}

void IconHandler::Handle(GameFingerprintDetails& details, HANDLE process)
{
    // A window of another process is not the game's.
    if (!BelongsTo(reinterpret_cast<HWND>(details.WindowHandle), details.ProcessId)) details.WindowHandle = 0;
    if (details.WindowHandle == 0) {
        AppWindowSearch search{details.ProcessId};
        if (!::EnumWindows(&FindAppWindowProc, reinterpret_cast<LPARAM>(&search)) && ::GetLastError() == 0)
            details.WindowHandle = reinterpret_cast<uint64_t>(search.found);
    }
    SetIcon64(details);
    PassOn(details, process);
}
