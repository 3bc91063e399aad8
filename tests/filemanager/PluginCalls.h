// Calls into the file manager's entry point as the host makes them, and the
// registry keys the tests write.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

#include "platform/BStr.h"
#include "platform/String.h"
#include "plugins/filemanager/FileManagerCommands.h"

// The reply of a handled call through an entry point of the plug-in's form;
// "(not handled)" when it returns 0.
template <class EntryPoint>
CString CallPluginThrough(EntryPoint call, const wchar_t* name, const std::vector<const wchar_t*>& arguments,
                          ICorvixScriptDllContext* context = nullptr)
{
    std::vector<BStr> texts;
    for (const wchar_t* argument : arguments) texts.emplace_back(argument);
    std::vector<BSTR> raw;
    for (const BStr& text : texts) raw.push_back(text.Get());
    BStr reply;
    if (!call(context, BStr(name), raw.empty() ? nullptr : raw.data(), UINT(raw.size()), reply.Put()))
        return L"(not handled)";
    return reply.ToString();
}

inline CString CallPlugin(const wchar_t* name, const std::vector<const wchar_t*>& arguments,
                          ICorvixScriptDllContext* context = nullptr)
{
    return CallPluginThrough(&FileManagerCall, name, arguments, context);
}

inline constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Tessaly\\Dorvel";

// Removes what a test wrote below a key of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
inline void DeleteRegistryTree(HKEY root, const wchar_t* subKey)
{
    RegDeleteTreeW(root, subKey);
    RegDeleteKeyExW(root, subKey, KEY_WOW64_64KEY, 0);
}

// A text value of the plug-in's key, where its settings are read without a host.
inline void WritePluginSetting(const wchar_t* name, const CString& text)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey, name, REG_SZ, text.GetString(),
                    DWORD((text.GetLength() + 1) * sizeof(wchar_t)));
}

inline CString ReadRegistryText(HKEY root, const wchar_t* subKey, const wchar_t* value)
{
    wchar_t text[1024] = {};
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    if (RegGetValueW(root, subKey, value, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, text, &bytes) != ERROR_SUCCESS)
        return L"(missing)";
    return text;
}
