#include "views/AboutDlg.h"

#include <cstring>

#include "app/CorvixMavrenAppXML.h"
#include "core/GdiplusStartup.h"
#include "core/PictureLoader.h"
#include "core/WebAddressOpener.h"
#include "mainwindow/FileVersion.h"
#include "platform/Handles.h"
#include "platform/ScopedSelect.h"
#include "platform/WindowDc.h"

namespace {

// The makers' page, unless the application setting names another; only a web
// address is ever opened.
constexpr wchar_t kLinkSetting[] = L"about_link";
constexpr wchar_t kMakersPage[] = L"https://www.corvixmavren.com/";
constexpr float kTextLeft = 39, kTextBottom = 144;

// The family the version is drawn in: "Arial", else the system's generic
// sans-serif family, else the first family installed (a fresh system may lack
// both of the first).
CString TextFamilyName()
{
    if (Gdiplus::FontFamily(L"Arial").GetLastStatus() == Gdiplus::Ok) return L"Arial";
    WCHAR name[LF_FACESIZE] = {};
    // The generic family is the system's shared one: it is not deleted here.
    Gdiplus::GpFontFamily* generic = nullptr;
    if (Gdiplus::DllExports::GdipGetGenericFontFamilySansSerif(&generic) == Gdiplus::Ok && generic &&
        Gdiplus::DllExports::GdipGetFamilyName(generic, name, LANG_NEUTRAL) == Gdiplus::Ok && *name)
        return name;
    const Gdiplus::InstalledFontCollection installed;
    Gdiplus::FontFamily first;
    int found = 0;
    if (installed.GetFamilies(1, &first, &found) == Gdiplus::Ok && found == 1) first.GetFamilyName(name);
    return name;
}

// Whether the button that presses (the left one unless the user swapped them) is
// down now, not as of the message being handled.
bool PrimaryButtonHeld()
{
    const int physical = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (::GetAsyncKeyState(physical) & 0x8000) != 0;
}

} // namespace

CString CAboutDlg::VersionText(HMODULE module)
{
    return L"Version " + FormatVersionText(GetFileVersionString(module, L"FileVersion"));
}

CString CAboutDlg::LinkAddress()
{
    CString address;
    GetAppSetting(kLinkSetting, address, kMakersPage);
    return address;
}

BOOL CAboutDlg::OnInitDialog()
{
    m_hand = ::LoadCursorW(nullptr, IDC_HAND);
    ::SetDlgItemTextW(m_hWnd, kCloseArea, L"");
    ::SetDlgItemTextW(m_hWnd, kLinkArea, L"");
    return TRUE;
}

UniqueGdiObject CAboutDlg::DrawPicture(SIZE& size)
{
    CPictureLoader picture(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPictureId), L"PNG",
                           CPictureLoader::kFillAlpha);
    if (picture.IsEmpty() || !EnsureGdiplusStarted()) return UniqueGdiObject();
    const int width = picture.Width(), height = picture.Height();

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as the picture's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    WindowDc screen(nullptr);
    void* bits = nullptr;
    UniqueGdiObject bitmap(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return bitmap;
    std::memcpy(bits, picture.Pixels().data(), size_t(width) * size_t(height) * 4);
    {
        // The version on the picture; the rows run bottom-up, so the last one comes first.
        const int stride = width * 4;
        Gdiplus::Bitmap canvas(width, height, -stride, PixelFormat32bppPARGB,
                               static_cast<BYTE*>(bits) + size_t(height - 1) * size_t(stride));
        Gdiplus::Graphics graphics(&canvas);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        const Gdiplus::FontFamily family(TextFamilyName());
        const Gdiplus::Font font(&family, 16, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        const CString text = VersionText();
        Gdiplus::RectF box;
        graphics.MeasureString(text, text.GetLength(), &font, Gdiplus::PointF(0, 0), &box);
        const Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0x4D, 0x4D, 0x4D));
        graphics.DrawString(text, text.GetLength(), &font, Gdiplus::PointF(kTextLeft, kTextBottom - box.Height),
                            &brush);
    }
    size = {width, height};
    return bitmap;
}

bool CAboutDlg::RenderLayeredWindow()
{
    SIZE size{};
    UniqueGdiObject bitmap = DrawPicture(size);
    WindowDc screen(nullptr);
    UniqueCreatedDc memory(::CreateCompatibleDC(screen.Get()));
    if (!bitmap || !memory) return false;
    ScopedSelect selected(memory.Get(), bitmap.Get());
    RECT former{};
    GetWindowRect(&former);
    POINT position{(former.left + former.right - size.cx) / 2, (former.top + former.bottom - size.cy) / 2};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::UpdateLayeredWindow(m_hWnd, screen.Get(), &position, &size, memory.Get(), &origin, 0, &blend,
                                 ULW_ALPHA) != FALSE;
}

const MessageMap* CAboutDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_SHOWWINDOW, &CAboutDlg::OnShowWindow),
        OnMessage(WM_SETCURSOR, &CAboutDlg::OnSetCursor),
        OnMessage(WM_LBUTTONDOWN, &CAboutDlg::OnLButtonDown),
    };
    static const MessageMap map{CSkinnedDlg::GetMessageMap(), entries};
    return &map;
}

int CAboutDlg::AreaAt(POINT client) const
{
    if (::PtInRect(&kCloseRect, client)) return kCloseArea;
    if (::PtInRect(&kLinkRect, client)) return kLinkArea;
    return 0;
}

LRESULT CAboutDlg::OnShowWindow(WPARAM shown, LPARAM)
{
    if (shown && m_firstShow) {
        m_firstShow = 0;
        RenderLayeredWindow();
        ::MoveWindow(GetDlgItem(kCloseArea), kCloseRect.left, kCloseRect.top, kCloseRect.right - kCloseRect.left,
                     kCloseRect.bottom - kCloseRect.top, FALSE);
        ::MoveWindow(GetDlgItem(kLinkArea), kLinkRect.left, kLinkRect.top, kLinkRect.right - kLinkRect.left,
                     kLinkRect.bottom - kLinkRect.top, FALSE);
    }
    return Default();
}

LRESULT CAboutDlg::OnSetCursor(WPARAM, LPARAM)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    if (!AreaAt(cursor)) return Default();
    ::SetCursor(m_hand);
    return TRUE;
}

LRESULT CAboutDlg::OnLButtonDown(WPARAM, LPARAM lParam)
{
    switch (AreaAt({int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))})) {
    case kCloseArea: EndDialog(IDOK); break;
    case kLinkArea: OpenWebAddress(LinkAddress(), SW_SHOWNORMAL); break;
    default:
        ::SetFocus(m_hWnd);
        // Only a press still held moves the box. A move begun once the button is
        // up (a quick click) would go on after it: a desktop's window manager then
        // takes the next click, one on the close area too, to end that move.
        if (PrimaryButtonHeld()) {
            POINT screen{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
            ::ClientToScreen(m_hWnd, &screen);
            ::ReleaseCapture();
            SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        }
        break;
    }
    return 0;
}
