// How tests read and script the stand-ins of the outside components
// (CorvixStandins.dll, registered into the test prefix): find the record of an
// object the code under test created, read its journal and documents, script it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "standins/StandinControl.h"

inline ComPtr<IStandinRegistry> StandinRegistry()
{
    ComPtr<IStandinRegistry> registry;
    registry.CreateInstance(CLSID_StandinRegistry, nullptr, CLSCTX_INPROC_SERVER);
    return registry;
}

// The record of the index-th stand-in of a kind ("graph", "render", "object",
// "host", "browser", "node"); -1 is the latest. Null when there is none.
inline ComPtr<IStandinControl> FindStandin(const wchar_t* kind, LONG index = -1)
{
    ComPtr<IStandinControl> control;
    if (auto registry = StandinRegistry()) registry->GetControl(BStr(kind), index, control.Put());
    return control;
}

// The record of an object handed out by a stand-in.
inline ComPtr<IStandinControl> ControlOf(IUnknown* object)
{
    ComPtr<IStandinControl> control;
    if (object) object->QueryInterface(__uuidof(IStandinControl), control.PutVoid());
    return control;
}

inline std::vector<CString> JournalOf(IStandinControl* control)
{
    std::vector<CString> lines;
    BStr text;
    if (!control || FAILED(control->GetJournal(text.Put()))) return lines;
    const CString all = text.ToString();
    int position = 0;
    while (position <= all.GetLength() && !all.IsEmpty()) {
        const int end = all.Find(L'\n', position);
        lines.push_back(end < 0 ? all.Mid(position) : all.Mid(position, end - position));
        if (end < 0) break;
        position = end + 1;
    }
    return lines;
}

// Whether the journal holds exactly that line.
inline bool JournalHas(IStandinControl* control, const wchar_t* line)
{
    for (const CString& entry : JournalOf(control))
        if (entry == line) return true;
    return false;
}

inline HRESULT ScriptStandin(IStandinControl* control, const wchar_t* key, const wchar_t* value)
{
    return control ? control->Script(BStr(key), BStr(value)) : E_POINTER;
}

// An attribute of a document the stand-in received; "<missing>" when it has none.
inline CString StandinDocumentValue(IStandinControl* control, LONG index, const wchar_t* path)
{
    BStr value;
    if (!control || control->GetDocumentValue(index, BStr(path), value.Put()) != S_OK) return L"<missing>";
    return value.ToString();
}

// Tests that use stand-ins derive from this: each test starts from an empty list
// of records and no ScriptNext entries left over from another.
class StandinTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (auto registry = StandinRegistry()) registry->Reset();
    }
};
