// Registry scripts: the text form in which a COM server describes the keys it
// writes on registration and removes on unregistration.
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {GUID} = s 'Description'
//           {
//               LocalServer32 = s '%MODULE%'
//               val AppID = s '%APPID%'
//           }
//       }
//   }
//
// Roots: HKCR, HKCU, HKLM, HKU (and their HKEY_ long names). A key may carry a
// default value ("= s 'text'" or "= d 'number'") and a block of subkeys and named
// values ("val name = ..."). Marks before a key name: NoRemove (never deleted on
// unregistration), ForceRemove (deleted with everything below it before it is
// written, and deleted whole on unregistration), Delete (deleted on registration).
// Names and values are bare words or single-quoted texts ('' is one quote);
// %NAME% is replaced from the caller's replacements, %% is one percent sign.
#pragma once

#include <windows.h>

#include <span>

struct RegistryReplacement {
    const wchar_t* name;
    const wchar_t* value;
};

// Parses the whole script first: a script that does not parse, or that names an
// unknown replacement, changes nothing and returns DISP_E_EXCEPTION.
HRESULT RunRegistryScript(const wchar_t* script, bool doRegister, std::span<const RegistryReplacement> replacements);

// Runs the script held in the module's resource of type "REGISTRY" with that id
// (ANSI text). "MODULE" (the module's full path) is replaced besides the caller's.
HRESULT RunRegistryResource(HMODULE module, UINT resourceId, bool doRegister,
                            std::span<const RegistryReplacement> replacements);
