// The game-capture hook module's stand-in: each of its entry points journals its
// call. Built twice: "CorvixGameSource64.dll" with all seven entry points, and a
// variant without "CorvixGameSource_SetMasterProcess".
#include <windows.h>

#include <string>

#include "standins/StandinJournalFile.h"

namespace {

int Journal(const wchar_t* call)
{
    standin::AppendJournalFile(L"gamesource", call);
    return 0;
}

std::wstring WithNumber(const wchar_t* name, unsigned long number)
{
    return std::wstring(name) + L"(" + std::to_wstring(number) + L")";
}

} // namespace

extern "C" {
__declspec(dllexport) int CorvixGameSource_InitDirectX8(int value)
{
    return Journal(WithNumber(L"CorvixGameSource_InitDirectX8", value).c_str());
}
__declspec(dllexport) int CorvixGameSource_InitDirectX9(int value)
{
    return Journal(WithNumber(L"CorvixGameSource_InitDirectX9", value).c_str());
}
__declspec(dllexport) int CorvixGameSource_InitDirectX10(int value)
{
    return Journal(WithNumber(L"CorvixGameSource_InitDirectX10", value).c_str());
}
__declspec(dllexport) int CorvixGameSource_InitDirectX12(int value)
{
    return Journal(WithNumber(L"CorvixGameSource_InitDirectX12", value).c_str());
}
__declspec(dllexport) int CorvixGameSource_Install() { return Journal(L"CorvixGameSource_Install()"); }
__declspec(dllexport) int CorvixGameSource_Uninstall() { return Journal(L"CorvixGameSource_Uninstall()"); }
#ifndef CORVIX_GAMESOURCE_WITHOUT_MASTER
__declspec(dllexport) int CorvixGameSource_SetMasterProcess(unsigned long processId)
{
    return Journal(WithNumber(L"CorvixGameSource_SetMasterProcess", processId).c_str());
}
#endif
}
