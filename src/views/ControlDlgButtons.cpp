// The control panel's buttons and slider reports: each writes the item's or its
// source's property at level 255, or steers the source's sync group.
#include <commctrl.h>

#include "sources/VideoSource.h"
#include "sources/VideoSync.h"
#include "views/ControlDlg.h"

LRESULT CControlDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED || !lParam) return CDialog::OnCommand(wParam, lParam);
    OnButton(LOWORD(wParam));
    return 0;
}

void CControlDlg::SendItemCommand(const wchar_t* name, const wchar_t* value)
{
    CString text(value);
    m_item->PropertyCall(name, text, 0, kFullAccess);
}

void CControlDlg::OnButton(int id)
{
    if (!m_item) return;
    const ComPtr<CVideoItem> item(m_item);  // a handler may let the panel's reference go
    CVideoSource* source = item->GetSource();
    switch (id) {
    case kPlay:
    case kPause:
    case kStop:
        if (source) OnTransport(id, *source);
        break;
    case kMute:
        ShowEither(m_unmute, m_mute);
        item->PropertySet(L"prop:mute", L"1", kFullAccess);
        break;
    case kUnmute:
        ShowEither(m_mute, m_unmute);
        item->PropertySet(L"prop:mute", L"0", kFullAccess);
        break;
    case kMoveUp: item->PropertySet(L"prop:zorder", L"+", kFullAccess); break;
    case kMoveDown: item->PropertySet(L"prop:zorder", L"-", kFullAccess); break;
    case kLock: item->PropertySet(L"prop:lockmove", m_lock.GetState() ? L"1" : L"0", kFullAccess); break;
    case kKeepAspect: item->PropertySet(L"prop:keep_ar", m_keepAspect.GetState() ? L"1" : L"0", kFullAccess); break;
    case kChromaKey:
        item->PropertySet(L"prop:key_chromakey", ::IsDlgButtonChecked(m_hWnd, kChromaKey) == BST_CHECKED ? L"1" : L"0",
                          kFullAccess);
        break;
    case kSync: ShowSyncMenu(); break;
    case kConfigure: ShowSourceMenu(); break;
    default: break;
    }
}

void CControlDlg::OnTransport(int id, CVideoSource& source)
{
    CVideoSync* group = source.m_syncGroup.Get();
    if (!group) return;
    if (id == kPlay) {
        if (group->IsAnyRunning()) return;
        group->RunAll();
        ShowEither(m_pause, m_play);
        return;
    }
    group->PauseAll();
    if (id == kStop) group->Seek(0);
    ShowEither(m_play, m_pause);
}

LRESULT CControlDlg::OnHScroll(WPARAM wParam, LPARAM lParam)
{
    const HWND slider = reinterpret_cast<HWND>(lParam);
    if (!slider) return Default();
    // The position travels as a signed 16-bit number.
    OnSliderReport(::GetDlgCtrlID(slider), LOWORD(wParam), short(HIWORD(wParam)));
    return 0;
}

void CControlDlg::OnSliderReport(int id, int code, int position)
{
    if (id == kPosition) {
        if (code == TB_ENDTRACK) m_positionDrag = 0;
        if (code != TB_THUMBTRACK) return;
        m_positionDrag = 1;
        CVideoSource* source = m_item ? m_item->GetSource() : nullptr;
        CVideoSync* group = source ? source->m_syncGroup.Get() : nullptr;
        if (!group || source->m_type != kSourceMediaFile) return;
        SendItemCommand(L"sync:position", FormatString(L"%I64d", int64_t(position) * group->GetLatestTime() / 1000));
        return;
    }
    if (code != TB_THUMBTRACK || !m_item) return;
    for (const ControlSliderRow& row : SliderRows())
        if (row.id == id) SendItemCommand(row.property, FormatString(L"%d", row.ValueAt(position)));
}
