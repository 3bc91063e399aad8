// CControlDlg: the control panel of one scene item, a small tool window of a
// view's workspace window (template 132) shown beside the item whose page is
// opened. It names the item's source and steers the item and its source:
// transport and position of local media, volume and mute, stacking, locks,
// colour correction, opacity, chroma key, sync groups and the settings pages of
// a device's graph. Everything it changes goes through the item's property
// interface at level 255. It hides itself once the mouse leaves it.
#pragma once

#include <cstdint>
#include <span>

#include "mainwindow/ButtonSkin.h"
#include "mainwindow/SimpleSliderCtrl.h"
#include "mainwindow/SliderVol.h"
#include "platform/ComPtr.h"
#include "platform/Dialog.h"
#include "platform/Handles.h"
#include "scenes/VideoItem.h"

class CVideoDlg;
class CVideoSource;
class CVideoSync;
class CCorvixMavrenDlg;
struct IGraphBuilderEngine;

// One slider of the panel that writes an item or source property: its range,
// the position a right click returns to, and the value both ways (value =
// offset + sign x position; a vertical slider sends the negated position, or
// 255 minus it, so that a thumb moved up raises the value).
struct ControlSliderRow {
    int id;
    const wchar_t* property;
    int minimum, maximum;
    bool reset;
    int resetPosition;
    int offset, sign;
    int32_t (*read)(CVideoItem& item, CVideoSource& source);  // the value shown

    int ValueAt(int position) const { return offset + sign * position; }
    int PositionFor(int value) const { return sign * (value - offset); }
};

// A node of a device graph whose settings pages the Configure menu offers.
struct ControlConfigureNode {
    UINT command;
    const wchar_t* node;
    const wchar_t* text;
    bool withShift;  // offered only while Shift is held
};

class CControlDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 132;
    static constexpr UINT_PTR kRefreshTimer = 100;  // every 100 ms: auto-hide, position
    static constexpr UINT kRefreshMs = 100;
    enum ControlId : int {
        kSourceName = 1025,
        kPosition = 1008,
        kVolume = 1009,
        kMute = 1010,
        kUnmute = 1011,
        kPlay = 1012,
        kPause = 1013,
        kStop = 1014,
        kBrightness = 1015,
        kHue = 1016,
        kContrast = 1017,
        kSaturation = 1018,
        kMoveUp = 1019,
        kMoveDown = 1020,
        kLock = 1021,
        kKeepAspect = 1022,
        kSync = 1023,
        kSyncStatus = 1026,
        kConfigure = 1033,
        kOpacity = 1034,
        kChromaKey = 1036,
        kKeyHue = 1038,
        kKeyRange = 1039,
        kKeyBrightness = 1041,
        kTransportBand = 1061,
        kDarkLine = 1062,
        kLightLine = 1063,
    };
    static constexpr UINT kFirstSyncCommand = 2;  // the k-th group of the Sync menu is 2 + k

    CControlDlg();

    // Fills every control from the item held; without one the controls are
    // disabled and emptied. 0.
    LRESULT UpdateFromItem();
    // Moves the position slider to the media's place in its sync group; 1 when
    // it did nothing (no item, no group, no local media, a drag), else 0.
    int UpdatePositionSlider();
    // The sync-group menu of the Sync button: leave the shared group, or join
    // another local media source's group.
    void ShowSyncMenu();
    // The Configure button: a screen's or device's settings pages, or a Flash
    // movie's configuration channel.
    void ShowSourceMenu();

    // The slider rows and the Configure nodes, in their order.
    static std::span<const ControlSliderRow> SliderRows();
    static std::span<const ControlConfigureNode> ConfigureNodes();

    CVideoDlg* m_videoDlg = nullptr;  // the workspace window that embeds it
    ComPtr<CVideoItem> m_item;        // the item the panel is open for
    int32_t m_positionDrag = 0;       // 1 while the position slider is dragged
    int32_t m_menuOpen = 0;           // 1 while one of the panel's menus is open

    CButtonSkin m_play, m_pause, m_stop, m_mute, m_unmute;
    CButtonSkin m_sync, m_lock, m_keepAspect, m_moveUp, m_moveDown, m_configure;
    CSimpleSliderCtrl m_position;
    CSliderVol m_volume;
    CSimpleSliderCtrl m_lookSliders[8];  // the colour, opacity and key sliders, in row order after the volume

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    const MessageMap* GetMessageMap() const override;

private:
    // The panel acts for the user: its calls carry the full access level.
    static constexpr int kFullAccess = 255;

    CCorvixMavrenDlg* MainDlg() const;
    HWND MainWindow() const;
    CSliderBase* SliderOf(const ControlSliderRow& row);
    CButtonSkin* ButtonOf(int id);
    // Shows one of two buttons that share a place.
    void ShowEither(CButtonSkin& shown, CButtonSkin& hidden);
    void SetSyncState(CVideoSync* group);
    void SetConfigureCaption(CVideoSource& source);
    void EnableControls(bool enable);
    void DisableMediaControls();
    void OnButton(int id);
    void OnTransport(int id, CVideoSource& source);
    void OnSliderReport(int id, int code, int position);
    // Runs a menu under a button, owned by the main window, with the menu-open flag set.
    int RunMenuUnder(HMENU menu, const CButtonSkin& button);
    void ShowDevicePages(IGraphBuilderEngine* graph);
    // The settings pages of a node of the graph, owned by the main window; their result.
    HRESULT ShowNodePages(IGraphBuilderEngine* graph, const wchar_t* node);
    void ShowFlashConfiguration(CVideoSource& source);
    // What the source's Flash movie answers to an empty SetConnectionChannel: the
    // text of a "true" or "string" answer; a failure for anything else.
    static HRESULT AskFlashCaption(CVideoSource& source, CString& caption);
    void SendItemCommand(const wchar_t* name, const wchar_t* value);
    void AutoHide();
    bool IsPanelWindow(HWND window) const;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColor(WPARAM dc, LPARAM control);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);

    UniqueGdiObject m_panelBrush, m_bandBrush, m_darkLineBrush, m_lightLineBrush;
};
