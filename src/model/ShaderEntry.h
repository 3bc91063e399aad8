// One pixel shader a scene item applies: the shader object, its register values
// and the engine objects it reads.
#pragma once

#include "platform/String.h"

struct ShaderEntry {
    CString shader;     // "{object id}" or a built-in name such as "internal:alphasmoothing5"
    CString registers;  // may be empty
    CString resources;  // object ids joined with ","; may be empty
};

// An entry from three texts; a null text gives an empty member.
inline ShaderEntry MakeShaderEntry(const wchar_t* shader, const wchar_t* registers = nullptr,
                                   const wchar_t* resources = nullptr)
{
    return ShaderEntry{CString(shader ? shader : L""), CString(registers ? registers : L""),
                       CString(resources ? resources : L"")};
}
