// CCorvixMavrenDlgUIEvent: a request that the main window runs on its UI thread,
// such as opening an HTML dialog for an item. Posted on the main window's UI
// event queue and handed to CCorvixMavrenDlg::OnDlgUIEvent.
#pragma once

#include <windows.h>

#include <cstdint>

#include "html/UIEvent.h"
#include "outputs/StreamingOutput.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CVideoItem;

class CCorvixMavrenDlgUIEvent : public CUIEvent {
public:
    // Kinds 2 to 4 come from the virtual-camera pipe server, for one client:
    // start (or restart) its output, end it, its activity changed.
    enum Kind : int32_t { kNone = 0, kOpenItemDialog = 1, kVCamStart = 2, kVCamStop = 3, kVCamActivity = 4 };

    ~CCorvixMavrenDlgUIEvent() override;

    // A new event with one reference in 'place'; E_OUTOFMEMORY, or the failure
    // of creating its done event.
    static HRESULT CreateInstance(ComPtr<CCorvixMavrenDlgUIEvent>& place);
    // Runs the event on the main window.
    HRESULT Execute() override;

    CString m_text;              // kind 1: the page address; kinds 2-4: the client name
    CString m_secondText;        // kind 2: the output's writer target
    int32_t m_auto = 0;          // kind 1: 1 modeless with its own message loop, 0 modal
    int32_t m_viewId = 0;        // kind 1: the view the item shows in, 0 for none
    UINT m_level = 255;          // kind 1: the level of the caller; the page acts at no more
    CString m_callerIdentity;    // kind 1: who a page caller below full access is; the page acts as it
    ComPtr<CVideoItem> m_item;
    CString m_thirdText;
    int64_t m_value64 = 0;
    int32_t m_values[3] = {0, 0, 0};
    CString m_fourthText;
    uint32_t m_color = 0xFF000000u;
    uint8_t m_reserved[32] = {};
    int32_t m_flag = 1;          // kind 4: the client's active value
    int32_t m_number = 0;        // kinds 2 and 4: the client's process id
    CCorvixStreamingOutputSet m_settings;  // kind 2: the output view
    CCorvixMavrenDlg* m_owner = nullptr;

private:
    friend class CUIEvent;
    CCorvixMavrenDlgUIEvent();
};
