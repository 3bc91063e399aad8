// The Flash movie of an HTML dialog: the page places and loads it, and the
// movie talks to the dialog through its external interface: it hears the
// connection channel and the first item's configuration when loaded, and asks
// for files, hands back its configuration or closes the dialog.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlgExternal.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/PageCaller.h"
#include "sources/VideoSource.h"

namespace {

using Event = CControlHtmlDlg::CHtmlUIEvent;

// The movie's requests that post work to the dialog.
constexpr int32_t kCloseChildEvent = 27;
constexpr int32_t kMovieFilesEvent = 39;

constexpr const wchar_t* kStringArgument = L"arguments\\string";

// "<invoke name=...><arguments><string>text</string></arguments></invoke>" with
// the text escaped as XML; false when the template or the text does not take.
bool InvokeWithText(const wchar_t* name, const wchar_t* text, CString& request)
{
    CKRXMLParser2 invoke;
    return SUCCEEDED(invoke.LoadXml(FormatString(L"<invoke name=\"%s\" returntype=\"xml\"><arguments><string>"
                                                 L"</string></arguments></invoke>",
                                                 name))) &&
           SUCCEEDED(invoke.SetText(kStringArgument, text)) && SUCCEEDED(invoke.GetXml(request));
}

// The filter of the movie's file request: a known name or the filter itself.
CString MovieFilter(const CString& name)
{
    if (name == L"images") return L"Image Files (*.jpg, *.gif, *.png)|*.jpg;*.gif;*.png";
    if (name == L"flvplaybacksupported")
        return L"FLVPlayback Supported Files (*.mp4, *.m4a, *.mov, *.mp4v, *.m4v, *.3gp, *.3g2, *.flv)|"
               L"*.mp4;*.m4a;*.mov;*.mp4v;*.m4v;*.3gp;*.3g2;*.flv";
    return name;
}

} // namespace

BOOL CControlHtmlDlg::OnFlashReadyStateChange(long state)
{
    constexpr long kLoaded = 4;
    if (state != kLoaded) return TRUE;
    if (!m_connectionChannel.IsEmpty())
        m_flash.CallFunction(FormatString(L"<invoke name=\"SetConnectionChannel\" returntype=\"xml\"><arguments>"
                                          L"<string>%s</string></arguments></invoke>",
                                          m_connectionChannel));
    const ComPtr<CVideoItem> item = m_slots[0].GetObject();
    CVideoSource* source = item ? item->GetSource() : nullptr;
    CString configuration;
    bool read = false;
    if (source) {
        // The page chose the movie: it hears what that page itself may read,
        // and no more than the page shown now.
        const CHtmlActingScope acting(*this, m_movieStarter);
        const CPageCallerScope caller = CHtmlExternalKinds::AsCaller(*this);
        read = CPageCallerScope::MayCallInto(*source) &&
               SUCCEEDED(source->CallContentGetSet(configuration, true, nullptr));
    }
    if (read && !configuration.IsEmpty()) {
        CString request;
        m_flash.CallFunction(InvokeWithText(L"SetConfiguration", configuration, request) ? request : configuration);
    }
    m_flash.CallFunction(L"<invoke name=\"UseNewUpdateLogic\" returntype=\"xml\"></invoke>");
    return TRUE;
}

BOOL CControlHtmlDlg::OnFlashCall(BSTR request)
{
    CKRXMLParser2 parsed;
    if (!request || FAILED(parsed.LoadXml(request))) return TRUE;
    const CString name = parsed.GetAttributeValue(L"name", L"");
    const UINT count = parsed.GetCount(kStringArgument);
    const CString first = count ? parsed.GetText(FormatString(L"%s %d", kStringArgument, 0), L"") : CString();
    m_flash.SetReturnValue(L"<string></string>");

    int32_t kind = 0;
    if (name == L"close" || name == L"cancel") {
        const ComPtr<CVideoItem> item = m_slots[0].GetObject();
        if (item && count > 0) {
            // The page chose the movie: what it hands back is set as that page
            // would set it, at its level and with its rights, and no higher than
            // the page shown now.
            const CHtmlActingScope acting(*this, m_movieStarter);
            const CPageCallerScope caller = CHtmlExternalKinds::AsCaller(*this);
            item->PropertySet(L"prop:BrowserConfiguration", first, GetAccess().level);
        }
        kind = kCloseChildEvent;
    } else if (name == L"setloadstatus") {
        m_flash.CallFunction(L"<invoke name=\"SetLoadStatus\" returntype=\"xml\"></invoke>");
    } else if (name == L"getfiles") {
        kind = kMovieFilesEvent;
    }
    if (!kind) return TRUE;
    ComPtr<CHtmlUIEvent> event;
    if (FAILED(CHtmlUIEvent::Create(event))) return TRUE;
    event->m_kind = kind;
    event->m_starter = m_movieStarter;
    if (kind == kMovieFilesEvent && count > 0) event->m_text1 = BStr(first);
    PostUIEvent(event.Get());
    return TRUE;
}

// ---- The page functions ----

HRESULT CHtmlExternalKinds::FillSwfPos(const ExternalCall& call, Event& event)
{
    const LONG x = call.Decimal(0, 0), y = call.Decimal(1, 0);
    event.m_rect = {x, y, x + call.Decimal(2, 0), y + call.Decimal(3, 0)};
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetSwfPos(CControlHtmlDlg& dialog, Event& event)
{
    dialog.m_flashRect = event.m_rect;
    const RECT& rect = dialog.m_flashRect;
    if (dialog.m_flash.m_hWnd)
        dialog.m_flash.MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return S_OK;
}

HRESULT CHtmlExternalKinds::LoadSwf(CControlHtmlDlg& dialog, Event& event)
{
    CShockwaveflash& flash = dialog.m_flash;
    const RECT& rect = dialog.m_flashRect;
    if (!flash.m_hWnd &&
        flash.Create(L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, dialog.m_hWnd,
                     CControlHtmlDlg::kFlashControlId, &dialog.m_flashEvents))
        flash.SetWindowPos(HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           SWP_NOACTIVATE);
    if (!flash.m_hWnd) return E_FAIL;
    // The movie acts as the page that loads it, wherever the dialog goes next.
    dialog.m_movieStarter = dialog.Starter();
    flash.put_Movie(event.m_text1);
    return S_OK;
}

HRESULT CHtmlExternalKinds::MovieFiles(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<Event> request;
    RETURN_IF_FAILED(Event::Create(request));
    request->m_number2 = 1;  // open
    request->m_number1 = OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
    request->m_text3 = BStr(MovieFilter(event.m_text1.ToString()));
    CString chosen, answer;
    if (!dialog.RunFileDialog(request.Get(), chosen)) return S_FALSE;
    if (InvokeWithText(L"SetSelectedFiles", chosen, answer)) dialog.m_flash.CallFunction(answer);
    return S_OK;
}
