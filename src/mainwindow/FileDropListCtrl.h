// CFileDropListCtrl: the list of sources in the scenes-and-sources panel. A
// report-style list view that takes files and folders dropped from the shell
// (shortcuts resolved, folders walked), lets the user reorder rows by dragging
// and moves the selected rows one step up or down. Rows form groups: a top-level
// row (indent 0) followed by its indented children. The owner decides what a
// drop or a move means through IFileDropListCtrlCB; it supplies the row texts
// and images as callbacks, keyed by each row's item data.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/String.h"
#include "platform/Wnd.h"

class CFileDropListCtrl;

// What the list tells its owner. A plain table of six slots.
class IFileDropListCtrlCB {
public:
    enum DropKind { kFile = 0, kFolder = 1, kDropEnded = 2, kRowsDragged = 3 };
    // kFile and kFolder: 0 lets the list add it, a positive value means the owner
    // handled it, a negative value is an error that ends the drop. kDropEnded
    // (empty text, index -1) and kRowsDragged (empty text, the drag's row): ignored.
    virtual int OnDropItem(CFileDropListCtrl* list, const wchar_t* text, int kind, int* index) = 0;
    virtual int OnMouseMove(CFileDropListCtrl* list, UINT keys, POINT point) = 0;
    virtual int OnMouseLeave(CFileDropListCtrl* list) = 0;
    // Non-zero: handled, the list's own handling is skipped.
    virtual int OnLButtonDown(CFileDropListCtrl* list, UINT keys, POINT point) = 0;
    virtual int OnLButtonDblClk(CFileDropListCtrl* list, UINT keys, POINT point) = 0;
    virtual int OnLButtonUp(CFileDropListCtrl* list, UINT keys, POINT point) = 0;

protected:
    ~IFileDropListCtrlCB() = default;
};

class CFileDropListCtrl : public CWnd {
public:
    CFileDropListCtrl();
    ~CFileDropListCtrl() override;

    IFileDropListCtrlCB* m_owner = nullptr;
    // Raised while the list changes check states itself, so that the owner can
    // ignore the notifications that follow.
    int m_quiet = 0;

    // Inserts a row with the path as its text at 'index', or at the end for a negative index.
    virtual void InsertPath(const wchar_t* path, int index);
    // Adds a dropped path: a shortcut's target, a folder's files depth first, a
    // file as a row at 'index' (which then grows by one). 1 when skipped, a
    // negative owner answer to end the drop, else 0.
    int AddPath(const wchar_t* path, int& index);
    // The selected rows one step toward the end or the start; 1 when rows moved.
    int MoveItemsDown();
    int MoveItemsUp();
    // The target of a shell shortcut; empty when the path is not one.
    static CString ResolveShortcut(const wchar_t* path);
    // A folder's volume serial and file index: a walk that meets a folder already
    // on it (through a shortcut or junction) skips it. False when unreadable.
    struct FolderId {
        DWORD volume, high, low;
        bool operator==(const FolderId&) const = default;
    };
    static bool ReadFolderId(const wchar_t* path, FolderId& id);
    // Sets a row's check state (the state-image bits of LVIS_STATEIMAGEMASK) quietly.
    void SetItemStateQuiet(int row, UINT stateImage);
    void SwapItems(int a, int b);

    bool IsDragging() const { return m_dragging != 0; }
    bool InitialisedOle() const { return m_oleInitialised != 0; }

    // One row of the table a move is planned on.
    struct RowInfo {
        int32_t index;
        BOOL indented;
        BOOL selected;
        BOOL childSelected;  // top-level rows: one of the indented rows that follow is selected
        int64_t childCount;  // top-level rows: the indented rows that follow
    };
    enum MoveMode { kNothingSelected = 0, kChildren = 1, kGroups = 2 };
    // The rows in list order and the move mode they give.
    MoveMode BuildRowTable(std::vector<RowInfo>& rows) const;

protected:
    const MessageMap* GetMessageMap() const override;
    void PreSubclassWindow() override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int AddPath(const wchar_t* path, int& index, std::vector<FolderId>& walk);
    void SwapBlocks(int start, int upper, int lower);
    int WalkFolder(const CString& folder, int& index, std::vector<FolderId>& walk);
    int RowCount() const;
    int DropIndex(POINT point) const;
    void DragTo(POINT point);
    int OwnerDrop(const wchar_t* text, int kind, int* index) const;

    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);

    BOOL m_dragging = FALSE;
    int m_dragAnchor = 0;
    BOOL m_oleInitialised = FALSE;
};
