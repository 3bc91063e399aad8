// CCorvixPreloadedSourceId: names one preloaded device or scene-file source of a
// main window; its entry holds it for as long as the entry lives. The device's
// grab node hands it each grabbed frame on the graph's thread, which it lends to
// camera sharing: the window is held for each frame, and none reaches it once
// the window's end has begun.
#pragma once

#include <memory>

#include "core/CallbackOwner.h"
#include "interfaces/VideoGrab.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CCorvixMavrenDlg;

class CCorvixPreloadedSourceId : public CUnknown, public IKRVideoGrabCB {
public:
    CCorvixPreloadedSourceId(const CString& id, CCorvixMavrenDlg* owner);
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Packs the frame into a 'vfrm' message (tag, value1, value2, the bytes) for
    // the sharing clients of this source. 0 at once for no bytes or no memory.
    STDMETHODIMP OnVideoGrab(LONG_PTR context, DWORD value1, DWORD value2, BYTE* data, LONG size) override;

    const CString m_id;

private:
    const std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> m_owner;  // the window's lifetime; null without one
};
