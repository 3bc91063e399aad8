// The source list's notices: what each row shows and how it is painted, check
// and selection changes, keys, label edits, tips and the right click.
#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/WindowDc.h"
#include "sources/VideoSource.h"
#include "views/PropsDlg.h"

namespace {

constexpr size_t kDisplayTextMinimum = 264;
constexpr COLORREF kHighlightBack = RGB(0xBD, 0xBD, 0xBD), kSelectedBack = RGB(0x02, 0x5D, 0x8C);
constexpr COLORREF kListWhite = RGB(0xFF, 0xFF, 0xFF), kListBlack = RGB(0, 0, 0);
constexpr UINT_PTR kEditSubclassId = 1;

bool IsControlDown()
{
    for (int key : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL})
        if (::GetKeyState(key) & 0x8000) return true;
    return false;
}

// The label the user gave the source, else the name it was made from.
const CString& ShownName(const CVideoSource& source)
{
    return source.m_cname.IsEmpty() ? source.CVideoSourcePlace::m_name : source.m_cname;
}

} // namespace

LRESULT CPropsDlg::OnNotify(WPARAM, LPARAM lParam)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->idFrom != UINT_PTR(kList) || header->hwndFrom != m_sourceList.m_hWnd) return Default();
    switch (header->code) {
    case LVN_GETDISPINFOW: return OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
    case NM_CUSTOMDRAW: return OnListCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    case LVN_ITEMCHANGED: return OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
    case LVN_KEYDOWN: return OnListKeyDown(*reinterpret_cast<const NMLVKEYDOWN*>(lParam));
    case LVN_BEGINLABELEDITW: return OnBeginLabelEdit(*reinterpret_cast<const NMLVDISPINFOW*>(lParam));
    case LVN_ENDLABELEDITW: return OnEndLabelEdit(*reinterpret_cast<const NMLVDISPINFOW*>(lParam));
    case LVN_GETINFOTIPW: return OnGetInfoTip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
    case NM_RCLICK: return OnListRightClick();
    case NM_KILLFOCUS: return OnListKillFocus();
    case NM_CLICK: return 0;
    default: return Default();
    }
}

LRESULT CPropsDlg::OnGetDispInfo(NMLVDISPINFOW& info)
{
    LVITEMW& row = info.item;
    CVideoItem* item = RowItem(row.iItem);
    const CVideoSource* source = item ? item->GetSource() : nullptr;
    const int column = row.iSubItem;
    if (!source || column < 0 || column >= int(std::size(kListColumns))) {
        if (row.mask & LVIF_TEXT && row.pszText && row.cchTextMax > 0) row.pszText[0] = L'\0';
        if (row.mask & LVIF_IMAGE) row.iImage = I_IMAGENONE;
        return 0;
    }
    const ListColumn& shape = kListColumns[column];
    if (row.mask & LVIF_IMAGE) row.iImage = shape.image ? shape.image(*item) : I_IMAGENONE;
    if (!(row.mask & LVIF_TEXT)) return 0;
    if (!shape.text) {
        if (row.pszText && row.cchTextMax > 0) row.pszText[0] = L'\0';
        return 0;
    }
    const CString& name = ShownName(*source);
    const int capacity = int(std::max<size_t>(kDisplayTextMinimum, size_t(name.GetLength()) + 4));
    wchar_t* buffer = m_displayText.GetBuffer(capacity);
    ::lstrcpynW(buffer, name, capacity);
    // The middle of a long path gives way to an ellipsis so the cell shows both ends.
    // A cell the list cannot measure shows the whole text.
    RECT cell{LVIR_LABEL, column, 0, 0};
    if (m_sourceList.SendMessage(LVM_GETSUBITEMRECT, WPARAM(row.iItem), reinterpret_cast<LPARAM>(&cell)) &&
        cell.right - cell.left > 4) {
        WindowDc dc(m_sourceList.m_hWnd);
        const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(m_sourceList.SendMessage(WM_GETFONT));
        const HGDIOBJ previous = font ? ::SelectObject(dc.Get(), font) : nullptr;
        ::PathCompactPathW(dc.Get(), buffer, UINT(cell.right - cell.left - 4));
        if (previous) ::SelectObject(dc.Get(), previous);
    }
    m_displayText.ReleaseBuffer();
    row.pszText = const_cast<wchar_t*>(m_displayText.GetString());
    return 0;
}

LRESULT CPropsDlg::OnListCustomDraw(NMLVCUSTOMDRAW& draw)
{
    const DWORD stage = draw.nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
    if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return 0;
    const int row = int(draw.nmcd.dwItemSpec);
    const bool selected = m_sourceList.SendMessage(LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) != 0;
    // The list never paints its own selection: the colours below show it.
    draw.nmcd.uItemState &= ~UINT(CDIS_SELECTED);
    CVideoItem* item = RowItem(row);
    draw.clrText = kListBlack;
    draw.clrTextBk = kListWhite;
    if (item && item == m_view.m_highlightedItem.Get() && !m_listHover) {
        draw.clrTextBk = kHighlightBack;
    } else if (selected) {
        draw.clrText = kListWhite;
        draw.clrTextBk = kSelectedBack;
    } else if (item && item->GetSource() && item->GetSource()->CountItemsInRegularScenes() >= 2) {
        draw.clrText = m_sourceColours.ColourOf(item->GetSource()->CVideoSourcePlace::m_id);
    }
    return CDRF_DODEFAULT;
}

LRESULT CPropsDlg::OnItemChanged(const NMLISTVIEW& change)
{
    if (m_listGuard || m_sourceList.m_quiet > 0) return 0;
    if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK))
        if (CVideoItem* item = RowItem(change.iItem))
            item->PropertySet(L"prop:visible", (change.uNewState & LVIS_STATEIMAGEMASK) == 0x2000 ? L"1" : L"0",
                              255);
    m_view.m_selection = SelectedRowItems();
    m_view.m_video.OnSelectionChanged();
    OnSelectionChanged();
    return 0;
}

LRESULT CPropsDlg::OnListKeyDown(const NMLVKEYDOWN& key)
{
    if (key.wVKey == VK_DELETE) {
        RemoveSelectedItems();
    } else if (key.wVKey == VK_SPACE) {
        const std::vector<int> rows = SelectedRows();
        CVideoItem* item = rows.size() == 1 ? RowItem(rows.front()) : nullptr;
        CString visible;
        if (item && SUCCEEDED(item->PropertyCall(L"prop:visible", visible, 1, 255)))
            item->PropertySet(L"prop:visible", ParseLong(visible) == 0 ? L"1" : L"0", 255);
    } else if (key.wVKey == L'C' && IsControlDown()) {
        // Each row's copy goes in front of the ones below it.
        CString text;
        for (const ComPtr<CVideoItem>& item : SelectedRowItems()) {
            CString copy;
            if (SUCCEEDED(item->PropertyCall(L"copy", copy, 1, 255))) text = copy + text;
        }
        if (Owner()) Owner()->SetClipboardSourceText(text);
    }
    return 0;
}

LRESULT CPropsDlg::OnBeginLabelEdit(const NMLVDISPINFOW& info)
{
    CVideoItem* item = RowItem(info.item.iItem);
    if (!item || !item->GetSource()) return TRUE;  // a row whose item has gone is not edited
    const HWND edit = reinterpret_cast<HWND>(m_sourceList.SendMessage(LVM_GETEDITCONTROL));
    if (!edit) return 0;
    ::SetWindowTextW(edit, ShownName(*item->GetSource()));
    const int column = m_sourceList.SendMessage(LVM_GETCOLUMNWIDTH, 0) == 0 ? 1 : 0;
    RECT cell{LVIR_LABEL, column, 0, 0};
    if (m_sourceList.SendMessage(LVM_GETSUBITEMRECT, WPARAM(info.item.iItem), reinterpret_cast<LPARAM>(&cell)))
        ::MoveWindow(edit, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, TRUE);
    ::SetWindowSubclass(edit, &CPropsDlg::KeepEditInPlace, kEditSubclassId, 0);
    return 0;
}

LRESULT CALLBACK CPropsDlg::KeepEditInPlace(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR)
{
    if (message == WM_WINDOWPOSCHANGING && lParam) {
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        RECT now{};
        ::GetWindowRect(window, &now);
        ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&now), 2);
        position->x = now.left;
        position->cx = now.right - now.left;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CPropsDlg::OnEndLabelEdit(const NMLVDISPINFOW& info)
{
    if (const HWND edit = reinterpret_cast<HWND>(m_sourceList.SendMessage(LVM_GETEDITCONTROL)))
        ::RemoveWindowSubclass(edit, &CPropsDlg::KeepEditInPlace, kEditSubclassId);
    if (!info.item.pszText || m_cancellingLabelEdit) return 0;  // cancelled
    CVideoItem* item = RowItem(info.item.iItem);
    if (!item || !item->GetSource()) return 0;
    // The name it was made from, or nothing, takes the label away.
    const CString text(info.item.pszText);
    const bool isName = text == item->GetSource()->CVideoSourcePlace::m_name;
    item->PropertySet(L"prop:cname", isName ? L"" : text.GetString(), 255);
    OnSelectionChanged();
    return 0;
}

LRESULT CPropsDlg::OnGetInfoTip(NMLVGETINFOTIPW& tip)
{
    const CVideoItem* item = RowItem(tip.iItem);
    if (item && item->GetSource() && tip.pszText && tip.cchTextMax > 0)
        ::lstrcpynW(tip.pszText, item->GetSource()->CVideoSourcePlace::m_name, tip.cchTextMax);
    return 0;
}

LRESULT CPropsDlg::OnListRightClick()
{
    const int row = int(m_sourceList.SendMessage(LVM_GETSELECTIONMARK));
    CVideoItem* item = row >= 0 ? RowItem(row) : nullptr;
    if (!item) return 0;
    const ComPtr<CVideoItem> held(item);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    m_view.m_video.ShowItemPage(item, CVideoDlg::kPageAbovePoint, cursor.x, cursor.y);
    return 0;
}

LRESULT CPropsDlg::OnListKillFocus()
{
    if (Owner()) Owner()->OnPresentationModified();
    return 0;
}
