#include "mainwindow/ScriptCallArgs.h"

CScriptCallArgs::CScriptCallArgs(uint32_t number) { Add(FormatString(L"%u", number)); }

CScriptCallArgs::CScriptCallArgs(int64_t number) { Add(FormatString(L"%I64d", number)); }

void CScriptCallArgs::Add(const wchar_t* text)
{
    m_arguments.emplace_back(text);
    m_dirty = true;
}

BSTR* CScriptCallArgs::GetArray()
{
    if (m_dirty) {
        m_array.clear();
        for (const BStr& argument : m_arguments) m_array.push_back(argument.Get());
        m_dirty = false;
    }
    return m_array.data();
}

UINT CScriptCallArgs::GetCount()
{
    GetArray();
    return UINT(m_array.size());
}
