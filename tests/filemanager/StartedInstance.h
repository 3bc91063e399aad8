// An instance that a page started through the plug-in's entry point, over a
// media folder of its own, for the tests of the file verbs.
#pragma once

#include <vector>

#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "common/WaitUntil.h"
#include "JournalContext.h"
#include "ManagedFolder.h"
#include "PluginCalls.h"

inline bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// An instance started over a media folder that allows "mp4,mov".
class StartedInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
        FileManagerPlugin::DeleteInstance();
        m_root = m_scratch.File(L"media");
        CreateDirectoryW(m_root, nullptr);
        StartOver(m_root);
    }
    void TearDown() override
    {
        FileManagerDestroy();
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    }
    void StartOver(const CString& root)
    {
        FileManagerDestroy();
        WritePluginSetting(L"MyMediaLocation", root);
        WritePluginSetting(kSettingExtensions, L"mp4,mov");
        m_instance = CallPlugin(L"corvix.FileManager.Start", {}, &m_page);
        ASSERT_TRUE(StringStartsWith(m_instance, L"FileManager#")) << m_instance.GetString();
    }
    // Starts again over the root and waits until the collector has walked it:
    // from then on no reader of the instance holds a file that is already there
    // (a file open anywhere cannot be replaced or deleted).
    void StartOverOnceWalked()
    {
        const size_t before = CountOf(EventsOf(m_page), L"ListUpdated");
        StartOver(m_root);
        ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(m_page), L"ListUpdated") >= before + 2; }));
    }
    CString Verb(const wchar_t* verb, std::vector<const wchar_t*> arguments)
    {
        arguments.insert(arguments.begin(), m_instance.GetString());
        return CallPlugin(CString(L"corvix.FileManager.") + verb, arguments);
    }
    CString Media(const wchar_t* name) const { return m_root + L"\\" + name; }

    ScratchFolder m_scratch;
    CString m_root;
    CString m_instance;
    JournalContext m_page;
};
