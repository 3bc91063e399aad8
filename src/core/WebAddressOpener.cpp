#include "core/WebAddressOpener.h"

#include <shellapi.h>
#include <wchar.h>

#include <utility>

namespace {

std::function<void(const wchar_t*, int)>& Opener()
{
    static std::function<void(const wchar_t*, int)> opener;
    return opener;
}

} // namespace

bool IsWebAddress(const wchar_t* url)
{
    return url && (_wcsnicmp(url, L"http://", 7) == 0 || _wcsnicmp(url, L"https://", 8) == 0);
}

void OpenWebAddress(const wchar_t* url, int showCommand)
{
    if (!IsWebAddress(url)) return;
    if (Opener()) {
        Opener()(url, showCommand);
        return;
    }
    ::ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, showCommand);
}

void SetWebAddressOpener(std::function<void(const wchar_t* url, int showCommand)> opener)
{
    Opener() = std::move(opener);
}
