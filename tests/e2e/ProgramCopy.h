// A copy of the built program in a folder of the test's own, with a settings
// file that names a registry key of the test's own: what a user's studios kept
// under the default key (a large resolution, a presentation) decides nothing.
#pragma once

#include <windows.h>

#include <fstream>
#include <string>

// The program's settings file: its registry key and any further lines of settings.
inline void WriteProgramSettings(const std::wstring& program, const std::string& registryKey,
                                 const std::string& moreSettings = std::string())
{
    std::ofstream((program + L".config").c_str(), std::ios::binary)
        << "<?xml version=\"1.0\"?>\n<configuration>\n  <appSettings>\n"
           "    <param key=\"registry\" value=\"" + registryKey + "\" />\n" + moreSettings +
               "  </appSettings>\n</configuration>\n";
}

// Copies the program into 'folder' (made when missing) with a settings file
// naming 'registryKey' under HKEY_CURRENT_USER, which is emptied; the copy's
// path, empty when it could not be copied.
inline std::wstring CopyProgramWithOwnKey(const std::wstring& built, const std::wstring& folder,
                                          const std::wstring& registryKey)
{
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"\\CorvixMavren.exe";
    if (!::CopyFileW(built.c_str(), program.c_str(), FALSE)) return std::wstring();
    WriteProgramSettings(program, std::string(registryKey.begin(), registryKey.end()));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, registryKey.c_str());
    return program;
}
