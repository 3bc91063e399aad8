// A main window of the test's own (no registry, a channel of its own) with the
// control surface's reads and writes at a caller's level.
#pragma once

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"

class MainDlgPropertyFixture : public StandinTest {
protected:
    explicit MainDlgPropertyFixture(const wchar_t* channel)
        : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(channel))
    {
    }
    HRESULT Get(const wchar_t* name, CString& value, UINT level = 255) { return dlg.AccessProperty(name, value, 1, level); }
    HRESULT Set(const wchar_t* name, const wchar_t* value, UINT level = 255)
    {
        CString written(value);
        return dlg.AccessProperty(name, written, 0, level);
    }
    // A get at full access that is expected to succeed.
    CString Read(const wchar_t* name)
    {
        CString value;
        EXPECT_EQ(Get(name, value), S_OK) << name;
        return value;
    }
    CCorvixMavrenDlg dlg;
};
