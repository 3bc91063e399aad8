// CControlHtmlDlg: a dialog that hosts one page. This is the part that carries
// the page's calls to the UI thread: the dialog's own UI event queue and the
// event that holds one queued page call or dialog task.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "html/UIEvent.h"
#include "platform/BStr.h"
#include "platform/Dialog.h"

class CControlHtmlDlg : public CDialog, public CUIEventHandler {
public:
    static constexpr UINT kTemplateId = 181;

    // One call from page script, or another dialog task, to run on the UI thread.
    class CHtmlUIEvent : public CUIEvent {
    public:
        // A new event with one reference in 'event' (what it held is released);
        // E_OUTOFMEMORY when it cannot be made.
        static HRESULT Create(ComPtr<CHtmlUIEvent>& event);
        // Runs the event's kind on its dialog.
        HRESULT Execute() override;

        // Destroyed in reverse: the frame name, the owned object, texts 4 to 1.
        BStr m_text1, m_text2, m_text3, m_text4;  // arguments; text 2 also carries a reply back
        int32_t m_number1 = 0, m_number2 = 0, m_number3 = 0;
        RECT m_rect{};
        uint64_t m_value = 0;                // 64-bit argument, such as a window handle
        CControlHtmlDlg* m_dialog = nullptr;  // whose queue carries it; set when posted or sent
        std::unique_ptr<CWnd> m_ownedObject;  // handed over with the event; the executor may take it
        int32_t m_asyncId = 0;               // echoed in the answer to the page
        BStr m_frameName;                    // the calling frame; answers run there
        uint64_t m_frameId = 0;

    private:
        friend class CUIEvent;
        CHtmlUIEvent() : CUIEvent(L"html event") {}
    };

    explicit CControlHtmlDlg(CWnd* parent = nullptr);
    ~CControlHtmlDlg() override;

    // E_FAIL at once (the event untouched) while the dialog is being destroyed;
    // otherwise the event is given this dialog and queued on its handler.
    HRESULT PostUIEvent(CHtmlUIEvent* event);
    HRESULT SendUIEvent(CHtmlUIEvent* event);
    // Runs one queued page call by its kind.
    virtual HRESULT ExecuteUIEvent(CHtmlUIEvent* event);

    std::atomic<int32_t> m_destroyed{0};  // set when destruction begins; read by any thread
    int32_t m_stopDraining = 0;           // set by the close sequence: the drain stops before the next event

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
