#include "common/Test.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DropTesting.h"
#include "common/TestFiles.h"
#include "mainwindow/FileDropListCtrl.h"
#include "platform/ComPtr.h"

namespace {

constexpr int kListId = 30;

struct OwnerCall {
    CString text;
    int kind, index;
    bool operator==(const OwnerCall&) const = default;
};

void PrintTo(const OwnerCall& call, std::ostream* out) { *out << call.text << "," << call.kind << "," << call.index; }

// The list's owner: keeps what it was told and answers per path as scripted.
class ListOwner : public IFileDropListCtrlCB {
public:
    std::vector<OwnerCall> calls;
    std::vector<std::pair<CString, int>> answers;

    int OnDropItem(CFileDropListCtrl*, const wchar_t* text, int kind, int* index) override
    {
        calls.push_back({text, kind, *index});
        for (const auto& [path, answer] : answers)
            if (path == text) return answer;
        return 0;
    }
    int OnMouseMove(CFileDropListCtrl*, UINT, POINT) override { return 0; }
    int OnMouseLeave(CFileDropListCtrl*) override { return 0; }
    int OnLButtonDown(CFileDropListCtrl*, UINT, POINT) override { return 0; }
    int OnLButtonDblClk(CFileDropListCtrl*, UINT, POINT) override { return 0; }
    int OnLButtonUp(CFileDropListCtrl*, UINT, POINT) override { return 0; }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const OwnerCall& call : calls) kinds.push_back(call.kind);
        return kinds;
    }
};

// A report list in a window of ours, with rows "x0", "x1", ... (item data n).
struct DropList {
    CWnd host;
    CFileDropListCtrl list;
    ListOwner owner;

    explicit DropList(int rows = 0)
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
        host.CreateEx(0, CWnd::RegisterWindowClass(L"CorvixTestListHost"), L"host", WS_POPUP | WS_VISIBLE,
                      RECT{0, 0, 400, 400}, nullptr, 0);
        list.SubclassWindow(::CreateWindowW(WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 400, 400,
                                            host, reinterpret_cast<HMENU>(kListId), nullptr, nullptr));
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = 300;
        list.SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        list.m_owner = &owner;
        for (int n = 0; n < rows; ++n) AddRow(n, 0, false, CString(L"x") + std::to_wstring(n).c_str());
    }
    void AddRow(int data, int indent, bool selected, const wchar_t* text = L"row")
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_INDENT | LVIF_STATE;
        item.iItem = Rows();
        item.pszText = const_cast<wchar_t*>(text);
        item.lParam = data;
        item.iIndent = indent;
        item.stateMask = LVIS_SELECTED;
        item.state = selected ? LVIS_SELECTED : 0;
        list.SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    int Rows() const { return int(list.SendMessage(LVM_GETITEMCOUNT)); }
    std::vector<CString> Texts() const
    {
        std::vector<CString> texts;
        for (int n = 0; n < Rows(); ++n) {
            wchar_t text[MAX_PATH] = {};
            LVITEMW item{};
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            list.SendMessage(LVM_GETITEMTEXTW, n, reinterpret_cast<LPARAM>(&item));
            texts.emplace_back(text);
        }
        return texts;
    }
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (int n = 0; n < Rows(); ++n) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = n;
            list.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            order.push_back(int(item.lParam));
        }
        return order;
    }
    POINT RowPoint(int row) const
    {
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        list.SendMessage(LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        return {rect.left + 5, (rect.top + rect.bottom) / 2};
    }
    // WM_DROPFILES with a real drop handle.
    void Drop(POINT at, const std::vector<CString>& paths)
    {
        this->list.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropHandle(at, paths)));
    }
};

// The files below a folder as a plain walk finds them, depth first.
void Walk(const CString& folder, std::vector<CString>& files)
{
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW(folder + L"\\*.*", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        const CString name(found.cFileName);
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Walk(folder + L"\\" + name, files);
        else
            files.push_back(folder + L"\\" + name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
}

TEST(FileDropList, DropsFoldersDepthFirstAtTheRowAndShortcutsAsTheirTargets)
{
    ScratchFolder scratch;
    const CString folder = scratch.File(L"clips");
    ::CreateDirectoryW(folder, nullptr);
    ::CreateDirectoryW(folder + L"\\inner", nullptr);
    for (const wchar_t* name : {L"clips\\a.mp4", L"clips\\inner\\b.mp4", L"clips\\c.mp4", L"logo.png"})
        WriteFileBytes(scratch.File(name), "x");
    MakeShortcut(scratch.File(L"logo.lnk"), scratch.File(L"logo.png"));
    std::vector<CString> walked;
    Walk(folder, walked);
    ASSERT_EQ(walked.size(), 3u);

    DropList drop(3);
    drop.Drop(drop.RowPoint(1), {folder, scratch.File(L"logo.lnk"), scratch.File(L"gone.mp4")});
    std::vector<CString> expected{L"x0"};
    expected.insert(expected.end(), walked.begin(), walked.end());
    expected.insert(expected.end(), {scratch.File(L"logo.png"), L"x1", L"x2"});
    EXPECT_EQ(drop.Texts(), expected);
    ASSERT_FALSE(drop.owner.calls.empty());
    EXPECT_EQ(drop.owner.calls.front(), (OwnerCall{folder, IFileDropListCtrlCB::kFolder, 1}));
    EXPECT_EQ(drop.owner.calls.back(), (OwnerCall{L"", IFileDropListCtrlCB::kDropEnded, -1}));
    EXPECT_EQ(drop.owner.calls.size(), 7u);   // two folders, four files, the end

    // Only the first list on the thread initialises OLE.
    CFileDropListCtrl second;
    EXPECT_FALSE(second.InitialisedOle());
}

TEST(FileDropList, OwnerAnswersSkipOrEndTheDropAndTheEndStillComes)
{
    ScratchFolder scratch;
    for (const wchar_t* name : {L"skip.png", L"keep.png", L"stop.png", L"after.png"})
        WriteFileBytes(scratch.File(name), "x");
    DropList drop;
    drop.owner.answers = {{scratch.File(L"skip.png"), 1}, {scratch.File(L"stop.png"), -1}};
    drop.Drop(POINT{200, 300},
              {scratch.File(L"skip.png"), scratch.File(L"keep.png"), scratch.File(L"stop.png"), scratch.File(L"after.png")});
    EXPECT_EQ(drop.Texts(), std::vector<CString>{scratch.File(L"keep.png")});
    EXPECT_EQ(drop.owner.Kinds(), (std::vector<int>{0, 0, 0, 2}));
}

TEST(FileDropList, AFolderHoldingAShortcutToItselfAddsItsFilesOnce)
{
    ScratchFolder scratch;
    const CString folder = scratch.File(L"loop");
    ::CreateDirectoryW(folder, nullptr);
    WriteFileBytes(folder + L"\\one.png", "x");
    WriteFileBytes(folder + L"\\two.png", "x");
    MakeShortcut(folder + L"\\self.lnk", folder);
    ASSERT_EQ(CFileDropListCtrl::ResolveShortcut(folder + L"\\self.lnk"), folder);

    DropList drop;
    drop.Drop(POINT{200, 300}, {folder});
    std::vector<CString> texts = drop.Texts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<CString>{folder + L"\\one.png", folder + L"\\two.png"}));
    EXPECT_EQ(drop.owner.calls.back().kind, IFileDropListCtrlCB::kDropEnded);
}

// Rows as text: 'g' a top-level row, 'c' an indented one, '*' after it selected.
void AddRows(DropList& drop, const char* rows)
{
    int n = 0;
    for (const char* at = rows; *at; ++at) {
        if (*at == ' ' || *at == '*') continue;
        drop.AddRow(n++, *at == 'c' ? 1 : 0, at[1] == '*');
    }
}

TEST(FileDropList, MovesChildrenInTheirGroupAndGroupsPastWholeGroups)
{
    struct Case {
        bool down;
        const char* rows;
        int result;
        std::vector<int> order;
    };
    const Case cases[] = {
        {true, "g c* c g", 1, {0, 2, 1, 3}},        {true, "g c c* g", 0, {0, 1, 2, 3}},
        {true, "g* c g c c", 1, {2, 3, 4, 0, 1}},   {true, "g g*", 0, {0, 1}},
        {true, "g* g* g", 1, {2, 0, 1}},            {true, "g c g", 0, {0, 1, 2}},
        {false, "g c c* g", 1, {0, 2, 1, 3}},       {false, "g c* c", 0, {0, 1, 2}},
        {false, "g g c g*", 1, {0, 3, 1, 2}},       {false, "g* g", 0, {0, 1}},
        {false, "g c g c c*", 1, {0, 1, 2, 4, 3}}, {true, "g c* c c* c", 1, {0, 2, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        DropList drop;
        AddRows(drop, c.rows);
        EXPECT_EQ(c.down ? drop.list.MoveItemsDown() : drop.list.MoveItemsUp(), c.result);
        EXPECT_EQ(drop.Order(), c.order);
    }
    // The selection and the check state go with the row.
    DropList drop;
    AddRows(drop, "g c* c");
    drop.list.SetItemStateQuiet(1, INDEXTOSTATEIMAGEMASK(2));
    drop.list.MoveItemsDown();
    EXPECT_EQ(drop.list.SendMessage(LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_STATEIMAGEMASK),
              LRESULT(LVIS_SELECTED | INDEXTOSTATEIMAGEMASK(2)));
    EXPECT_EQ(drop.list.SendMessage(LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);
}

TEST(FileDropList, ADraggedGroupPassesAGroupOnlyWhenDraggedItsSize)
{
    DropList drop;
    AddRows(drop, "g* g c c");
    NMLISTVIEW begin{};
    begin.hdr = {drop.list, kListId, LVN_BEGINDRAG};
    begin.iItem = 0;
    drop.host.SendMessage(WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&begin));
    EXPECT_TRUE(drop.list.IsDragging());

    const POINT second = drop.RowPoint(1), fourth = drop.RowPoint(3);
    drop.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(second.x, second.y));
    EXPECT_EQ(drop.Order(), (std::vector<int>{0, 1, 2, 3}));
    drop.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(fourth.x, fourth.y));
    EXPECT_EQ(drop.Order(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(drop.owner.calls, (std::vector<OwnerCall>{{L"", IFileDropListCtrlCB::kRowsDragged, 0},
                                                        {L"", IFileDropListCtrlCB::kRowsDragged, 3}}));
    drop.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(fourth.x, fourth.y));
    EXPECT_FALSE(drop.list.IsDragging());
    EXPECT_EQ(::GetCapture(), nullptr);
}

} // namespace
