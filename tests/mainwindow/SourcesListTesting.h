// What the sources-list tests share: a main window with its views, items made
// straight into view 0's scene (or a group's nested scene), the rows of view 0's
// list, and pages that journal the view's and the application's notices.
#pragma once

#include <commctrl.h>

#include <memory>
#include <utility>
#include <vector>

#include "CreatedMainDlg.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/TestSubscriber.h"
#include "sources/VideoSource.h"

class SourcesListFixture : public CreatedMainDlg {
protected:
    using Row = std::pair<CVideoItem*, int>;  // the row's item and indent

    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        if (HasFatalFailure()) return;
        scene = View(0).m_currentScene;
        ASSERT_TRUE(scene);
        ASSERT_TRUE(List().m_hWnd);
        // A list of a known size, whatever the panel's layout made of it.
        ::SetWindowPos(List().m_hWnd, nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        app = std::make_unique<CPageListener>(dlg->m_appEventHandlers);
    }
    void TearDown() override
    {
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
        page.reset();
        app.reset();
        if (dlg) {
            View(0).m_selection.clear();
            View(0).m_highlightedItem.Reset();
            if (List().m_hWnd) List().SendMessage(LVM_DELETEALLITEMS);
        }
        if (scene) scene->m_items.clear();
        scene.Reset();
        CreatedMainDlg::TearDown();
    }
    // From now on a page follows view 0's sources list.
    void FollowList() { page = std::make_unique<CPageListener>(View(0)); }
    CVideoDlg& Video() { return View(0).m_video; }
    CPropsDlg& Panel() { return View(0).m_props; }
    CFileDropListCtrl& List() { return Panel().m_sourceList; }

    // A new item on top of 'into' (view 0's scene when none) whose source has that name.
    ComPtr<CVideoItem> Add(const wchar_t* name, CVideoPlaceConfig* into = nullptr, bool group = false)
    {
        CVideoPlaceConfig* target = into ? into : scene.Get();
        ComPtr<CVideoItem> item;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        item->BindOwnerFromSource(target);
        item->GetSource()->CVideoSourcePlace::m_name = name;
        if (group) item->GetSource()->m_type = kSourceNestedScene;
        target->m_items.push_back(item);
        return item;
    }
    static CString Id(const ComPtr<CVideoItem>& item)
    {
        CString id;
        FormatGuid(id, item->m_id);
        return id;
    }
    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        const int count = int(List().SendMessage(LVM_GETITEMCOUNT));
        for (int row = 0; row < count; ++row) {
            LVITEMW entry{};
            entry.mask = LVIF_PARAM | LVIF_INDENT;
            entry.iItem = row;
            List().SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
            rows.emplace_back(reinterpret_cast<CVideoItem*>(entry.lParam), entry.iIndent);
        }
        return rows;
    }
    std::vector<CVideoItem*> SelectedRowItems()
    {
        std::vector<CVideoItem*> items;
        const std::vector<Row> rows = Rows();
        for (size_t row = 0; row < rows.size(); ++row)
            if (List().SendMessage(LVM_GETITEMSTATE, row, LVIS_SELECTED)) items.push_back(rows[row].first);
        return items;
    }
    // Selects exactly these rows as the user would (the list's notices follow).
    void SelectRows(const std::vector<int>& rows)
    {
        const int count = int(List().SendMessage(LVM_GETITEMCOUNT));
        for (int row = 0; row < count; ++row) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED;
            state.state = std::find(rows.begin(), rows.end(), row) != rows.end() ? LVIS_SELECTED : 0;
            List().SendMessage(LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));
        }
    }
    static void PressKey(int key, bool down)
    {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[key] = down ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    static std::vector<HWND> TopWindows()
    {
        std::vector<HWND> windows;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND window, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    ComPtr<CVideoPlaceConfig> scene;
    std::unique_ptr<CPageListener> page;  // follows view 0's sources list once FollowList ran
    std::unique_ptr<CPageListener> app;   // the application's notices
};
