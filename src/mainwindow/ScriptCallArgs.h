// CScriptCallArgs: the arguments of one call into the script plug-ins, as the
// plug-ins take them (an array of BSTRs with a count), and the reply they give.
#pragma once

#include <oleauto.h>

#include <cstdint>
#include <vector>

#include "platform/BStr.h"
#include "platform/String.h"

class CScriptCallArgs {
public:
    CScriptCallArgs() = default;
    // The list starts with the number as text.
    explicit CScriptCallArgs(uint32_t number);  // "%u"
    explicit CScriptCallArgs(int64_t number);   // "%I64d"
    CScriptCallArgs(const CScriptCallArgs&) = delete;
    CScriptCallArgs& operator=(const CScriptCallArgs&) = delete;

    void Add(const wchar_t* text);
    // The arguments in call order, rebuilt when the list changed since.
    BSTR* GetArray();
    UINT GetCount();

    BStr m_reply;

private:
    std::vector<BStr> m_arguments;
    std::vector<BSTR> m_array;
    bool m_dirty = true;
};
