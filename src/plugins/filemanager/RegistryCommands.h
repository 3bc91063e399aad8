// Registry values that pages and the plug-in's own settings keep: how a path
// text names a key and a value, and the three operations. Plain names live
// under HKEY_CURRENT_USER and the plug-in's key; a path may start with the
// name of a predefined key. Everything uses the 64-bit registry view.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <initializer_list>

#include "platform/String.h"

// The plug-in's key below HKEY_CURRENT_USER, with its closing backslash.
const CString& RegistryPrefix();

// Who asks. The plug-in's settings reach every key a path names; page calls
// reach rooted paths only inside HKEY_CURRENT_USER and the plug-in's key.
enum class RegistryScope { kSettings, kPage };

struct RegistryValueLocation {
    HKEY root = nullptr;
    CString subKey;
    CString valueName;
};

// True when the path has a backslash and the text before the first one is a
// predefined key's name, in exact case.
bool ParseRegistryRoot(const CString& path, HKEY& root);
// The split of a rooted path: sub key between the first and the last backslash,
// the value name after the last one.
void SplitRegistryPath(const CString& path, CString& subKey, CString& valueName);
// Resolves a value path; false when the scope refuses it.
bool ResolveRegistryValuePath(const CString& path, RegistryScope scope, RegistryValueLocation& location);
// True when the location is a value of the plug-in's own key whose name is one
// of 'names' (compared ignoring case).
bool IsPluginKeyValue(const RegistryValueLocation& location, std::initializer_list<const wchar_t*> names);

// A value read whole as UTF-16 text up to its first null character.
bool ReadRegistryString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, CString& text);

// Every registry failure is E_FAIL; a path the scope refuses is E_ACCESSDENIED.
HRESULT RegistryCreateKey(BSTR keyPath);
HRESULT RegistryGetValue(BSTR valuePath, BSTR* text, RegistryScope scope = RegistryScope::kSettings);
HRESULT RegistrySetValue(BSTR valuePath, BSTR text, RegistryScope scope = RegistryScope::kSettings);
