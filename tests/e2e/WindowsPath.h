// A path the test runner hands over from Linux ("/work/...") as Wine sees it ("Z:\work\...").
#pragma once

#include <string>

inline std::wstring WindowsPath(std::wstring path)
{
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}
