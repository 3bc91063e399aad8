// Drawing of CButtonSkin: shapes, icon and caption.
#include "mainwindow/ButtonSkin.h"
#include "platform/ScopedSelect.h"

namespace {

// A disabled triple whose text value equals the comparison of its fill and border
// (1 when equal, else 0) is unset.
bool IsSet(const ButtonColours& colours) { return colours.text != COLORREF(colours.fill == colours.border); }

void DrawShape(HDC dc, const RECT& rect, COLORREF brushColour, COLORREF penColour, bool rounded)
{
    const UniqueGdiObject brush(::CreateSolidBrush(brushColour));
    const UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, penColour));
    const ScopedSelect selectBrush(dc, brush.Get());
    const ScopedSelect selectPen(dc, pen.Get());
    if (rounded)
        ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 5, 5);
    else
        ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

SIZE IconSize(HICON icon)
{
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return {};
    const UniqueGdiObject colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    if (!::GetObjectW(colour ? colour.Get() : mask.Get(), sizeof bitmap, &bitmap)) return {};
    // A monochrome icon keeps its mask and image in one bitmap of double height.
    return {bitmap.bmWidth, colour ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

int TextWidth(HDC dc, const CString& text)
{
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    return size.cx;
}

} // namespace

const ButtonColours& CButtonSkin::ColoursFor(bool hot) const
{
    if (m_state & 2) return hot ? m_state2Hot : m_state2;
    if (m_state & 1) return hot ? m_state1Hot : m_state1;
    return hot ? m_normalHot : m_normal;
}

HICON CButtonSkin::IconFor(bool& disabledLook) const
{
    HICON icon = m_icon.Get();
    if ((m_state & 1) && m_state1Icon) icon = m_state1Icon.Get();
    if ((m_state & 2) && m_state2Icon) icon = m_state2Icon.Get();
    if (disabledLook && m_disabledIcon) {
        icon = m_disabledIcon.Get();
        disabledLook = false;
    }
    return icon;
}

CString CButtonSkin::ShortenCaption(HDC dc, const CString& text, int width)
{
    if (TextWidth(dc, text) <= width) return text;
    const int colon = text.ReverseFind(L':');
    int tailStart = colon;
    if (colon > 0 && text[colon - 1] == L' ') tailStart = colon - 1;
    const CString tail = colon >= 0 ? text.Mid(tailStart) : CString();
    const int room = width - TextWidth(dc, L"...") - TextWidth(dc, tail);
    int fit = 0;
    SIZE size{};
    if (room > 0) ::GetTextExtentExPointW(dc, text.GetString(), text.GetLength(), room, &fit, nullptr, &size);
    if (fit <= 0) return text;
    return text.Left(fit) + L"..." + tail;
}

void CButtonSkin::DrawItem(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    const bool flat = (style & BS_FLAT) != 0;
    const bool pressed = (item.itemState & ODS_SELECTED) && m_pressedLook;
    const bool hot = m_hover || pressed;

    ButtonColours colours = ColoursFor(hot);
    bool disabledLook = false;
    if (item.itemState & ODS_DISABLED) {
        if (IsSet(m_disabled))
            colours = m_disabled;
        else
            disabledLook = true;
    }

    const RECT face = flat ? r : RECT{r.left, r.top, r.right - 2, r.bottom - 2};
    const RECT shadow{r.left + 2, r.top + 2, r.right, r.bottom};
    ::SetBkMode(dc, TRANSPARENT);
    if (m_hover && pressed) {
        if (flat)
            DrawShape(dc, face, colours.fill, colours.border, m_roundedCorners);
        else
            DrawShape(dc, shadow, colours.fill, colours.fill, m_roundedCorners);
    } else {
        if (!flat) DrawShape(dc, shadow, colours.border, colours.border, m_roundedCorners);
        DrawShape(dc, face, colours.fill, flat ? colours.border : colours.fill, m_roundedCorners);
    }

    if (const HICON icon = IconFor(disabledLook)) {
        const SIZE size = IconSize(icon);
        int x = face.left + (face.right - face.left - size.cx) / 2;
        int y = face.top + (face.bottom - face.top - size.cy) / 2;
        if (pressed) x += 2, y += 2;
        ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, size.cx, size.cy,
                     DST_ICON | (disabledLook ? DSS_DISABLED : 0));
    }
    DrawCaption(dc, r, colours, pressed, disabledLook);
}

void CButtonSkin::DrawCaption(HDC dc, const RECT& itemRect, const ButtonColours& colours, bool pressed,
                              bool disabledLook)
{
    CString text = GetWindowText();
    if (text.IsEmpty()) return;
    const RECT area{itemRect.left + 4, itemRect.top, itemRect.right - 6, itemRect.bottom - 2};
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    UINT flags = DT_NOPREFIX;
    if (style & BS_MULTILINE) flags |= DT_WORDBREAK;
    if (m_shortenCaption) text = ShortenCaption(dc, text, area.right - area.left);

    RECT placed = area;
    ::DrawTextW(dc, text.GetString(), -1, &placed, flags | DT_CALCRECT);
    const int width = placed.right - placed.left, height = placed.bottom - placed.top;
    // The left bit is tested first, so BS_CENTER, which holds both bits, sets
    // its caption on the left as well.
    if (style & BS_LEFT)
        placed.left = area.left + 2;
    else if (style & BS_RIGHT)
        placed.left = area.right - 2 - width;
    else
        placed.left = area.left + (area.right - area.left - width) / 2;
    placed.top = area.top + (area.bottom - area.top - height) / 2;
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;

    if (disabledLook) {
        RECT shifted = placed;
        ::OffsetRect(&shifted, 1, 1);
        ::SetTextColor(dc, ::GetSysColor(COLOR_3DHILIGHT));
        ::DrawTextW(dc, text.GetString(), -1, &shifted, flags);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNSHADOW));
        ::DrawTextW(dc, text.GetString(), -1, &placed, flags);
        return;
    }
    if (pressed) ::OffsetRect(&placed, 2, 2);
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(dc, colours.text);
    ::DrawTextW(dc, text.GetString(), -1, &placed, flags);
}
