// An instance's media folder for the tests: a scratch root that the plug-in's
// root setting names, and the page's journal read as events.
#pragma once

#include <vector>

#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "JournalContext.h"
#include "PluginCalls.h"

class ManagedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
        m_root = m_scratch.File(L"media");
        CreateDirectoryW(m_root, nullptr);
        WritePluginSetting(L"MyMediaLocation", m_root);
    }
    void TearDown() override
    {
        FileManagerDestroy();
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    }
    static CString RootSetting() { return ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation"); }

    ScratchFolder m_scratch;
    CString m_root;
};

// The text of an element of a FileData document; empty when it has none.
inline CString ElementText(const CString& document, const wchar_t* element)
{
    const CString open = CString(L"<") + element + L">", close = CString(L"</") + element + L">";
    const int start = document.Find(open);
    const int end = start < 0 ? -1 : document.Find(close, start);
    return end < 0 ? CString() : document.Mid(start + open.GetLength(), end - start - open.GetLength());
}

// The journal's lines, each file event's document cut to the file's name:
// "FileAdded a.txt", "FileModified a.txt", "FileRenamed a.txt > b.txt".
inline std::vector<CString> EventsOf(JournalContext& page)
{
    std::vector<CString> events;
    for (const CString& line : page.Lines()) {
        const int bar = line.Find(L'|');
        if (bar < 0) {
            events.push_back(line);
            continue;
        }
        const CString kind = line.Left(bar), document = line.Mid(bar + 1);
        CString name = ElementText(document, L"filename");
        if (name.IsEmpty()) name = ElementText(document, L"fullpath");
        if (name.IsEmpty()) name = ElementText(document, L"oldfilename") + L" > " + ElementText(document, L"newfilename");
        events.push_back(kind + L" " + name);
    }
    return events;
}

inline size_t CountOf(const std::vector<CString>& events, const CString& event)
{
    size_t count = 0;
    for (const CString& line : events) count += line == event ? 1 : 0;
    return count;
}
