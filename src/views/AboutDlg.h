// CAboutDlg: the About box. A borderless layered window shows the program's
// picture with its version drawn on it; a press in the close area ends it, one
// in the link area opens the makers' web page, one anywhere else drags it.
#pragma once

#include "platform/Handles.h"
#include "views/SkinnedDlg.h"

class CAboutDlg : public CSkinnedDlg {
public:
    static constexpr UINT kTemplateId = 154;
    static constexpr int kCloseArea = 1064, kLinkArea = 1065;
    static constexpr UINT kPictureId = 168;
    static constexpr RECT kCloseRect{149, 223, 149 + 87, 223 + 22};
    static constexpr RECT kLinkRect{248, 198, 248 + 73, 198 + 11};

    explicit CAboutDlg(HWND parent = nullptr) : CSkinnedDlg(kTemplateId, parent) {}

    // "Version " and the file version of 'module' (null: the program), with
    // dots and no blanks.
    static CString VersionText(HMODULE module = nullptr);
    // The address the link area opens: the application setting "about_link",
    // else the makers' page.
    static CString LinkAddress();
    // The program's picture with the version drawn on it, as a 32-bit bottom-up
    // DIB section of 'size'; none when the picture cannot be drawn.
    static UniqueGdiObject DrawPicture(SIZE& size);
    // Draws the picture and the version and shows them as the window, centred
    // on where it was; false when the picture cannot be drawn.
    bool RenderLayeredWindow();

    int32_t m_firstShow = 1;

protected:
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

private:
    // The area under a point of the client area: kCloseArea, kLinkArea or 0.
    int AreaAt(POINT client) const;
    LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);

    HCURSOR m_hand = nullptr;
};
