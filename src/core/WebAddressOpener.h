// Web addresses a page wants opened outside the program go to the system browser
// through this one operation; tests put their own in its place.
#pragma once

#include <windows.h>

#include <functional>

// True for an address beginning "http://" or "https://" (letters in any case).
bool IsWebAddress(const wchar_t* url);
// Opens a web address in the system browser with the show command; any other
// address is not opened.
void OpenWebAddress(const wchar_t* url, int showCommand);
// Replaces the system browser call (null puts it back).
void SetWebAddressOpener(std::function<void(const wchar_t* url, int showCommand)> opener);
