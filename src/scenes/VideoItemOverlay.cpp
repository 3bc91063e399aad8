// The item's file overlay: a page drawn over the item (its "OverlayURL", or the
// playback position of a media file), and the configuration sent to that page.
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoItemOverlayLocation.h"
#include "sources/VideoSource.h"

namespace {

bool IsDrivePath(const CString& location)
{
    return location.GetLength() >= 3 && location[1] == L':' && location[2] == L'\\';
}

bool IsNetworkPath(const CString& location)
{
    return location.GetLength() >= 2 && location[0] == L'\\' && location[1] == L'\\';
}

// The browser loads local files by address: forward slashes, escaped.
HRESULT NavigateTo(ICefBrowser& browser, const CString& location)
{
    CString address = location;
    if (IsDrivePath(location) || IsNetworkPath(location)) {
        CString slashed = location;
        slashed.Replace(L'\\', L'/');
        RETURN_HR_IF(E_OUTOFMEMORY, !UrlEscapeString(slashed, address));
    }
    return browser.LoadUrl(BStr(address));
}

bool HasMediaLoaded(const CVideoSource* source)
{
    int64_t position = 0, duration = 0;
    return source && source->GetMediaTimes(position, duration);
}

} // namespace

void FormatPlaybackTimes(CString& text, int64_t position, int64_t duration)
{
    const int64_t positionMinutes = position / 600000000, durationMinutes = duration / 600000000;
    text.Format(L"%02I64d:%02I64d / %02I64d:%02I64d", positionMinutes, position / 10000000 - positionMinutes * 60,
                durationMinutes, duration / 10000000 - durationMinutes * 60);
}

void ResolveOverlayLocation(CString& location, const CString& overlayUrl, const CString& programFolder)
{
    location = overlayUrl;
    if (StartsWithNoCase(location, L"html:")) location = location.Mid(location.Find(L':') + 1);
    const bool inlineHtml = !location.IsEmpty() && location[0] == L'<';
    if (inlineHtml || location.Find(L':') >= 0 || IsNetworkPath(location)) return;
    location.TrimLeft(L"\\/");
    CString resolved;
    resolved.Format(L"%s\\%s", programFolder, location);
    location = resolved;
}

void CVideoItem::ClearOverlayState()
{
    ScopedLock hold(m_overlayLock);
    m_lastOverlayConfig.Empty();
}

void CVideoItem::RemoveFileOverlay()
{
    if (m_overlayCallback) m_overlayCallback->Close();
    if (m_overlayObject) {
        ComPtr<ICefBrowser> browser;
        if (SUCCEEDED(m_overlayObject->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid())))
            browser->SetCallback(nullptr);
    }
    m_overlayObject.Reset();
    m_overlayCallback.Reset();
    ClearOverlayState();
}

HRESULT CVideoItem::ShowFileOverlay()
{
    CCorvixMavrenDlg* owner = GetOwnerWindow();
    RETURN_HR_IF(E_UNEXPECTED, !owner || !owner->m_renderEngine);

    CString xml;
    const SIZE size = GetMixerSize();
    xml.Format(L"<object id=\"%s\" type=\"cef\"><bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\"/><params/>"
               L"<data value=\"%I64d\"/></object>",
               m_overlayObjectId, static_cast<int>(size.cx), static_cast<int>(size.cy), owner->m_browserHostHandle);
    if (m_overlayObject) RETURN_IF_FAILED(m_overlayObject->SetObjectXml(BStr(xml), 0));
    else RETURN_IF_FAILED(owner->m_renderEngine->CreateObject(BStr(xml), nullptr, m_overlayObject.Put()));

    if (!m_overlayCallback) RETURN_HR_IF(E_FAIL, FAILED(CVideoItemCefOverlayCB::Create(this, m_overlayCallback)));
    ComPtr<ICefBrowser> browser;
    RETURN_IF_FAILED(m_overlayObject->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid()));
    RETURN_IF_FAILED(browser->SetCallback(m_overlayCallback.Get()));

    CString location, baseUrl;
    if (!m_overlayUrl.IsEmpty()) {
        ResolveOverlayLocation(location, m_overlayUrl, CCorvixMavrenDlg::GetProgramFolder());
    } else {
        CString windowParams;
        const CString folder = owner->GetLocalPagesFolder();
        owner->OpenHtmlWindow(location, L"fileoverlay", L"FileOverlay.html", baseUrl, windowParams, nullptr, folder);
    }
    if (!location.IsEmpty() && location[0] == L'<') return browser->LoadHtml(BStr(baseUrl), BStr(location));
    return NavigateTo(*browser, location);
}

HRESULT CVideoItem::UpdateFileOverlay()
{
    const bool wanted =
        m_showPosition && (!m_overlayUrl.IsEmpty() || (m_source && m_source->m_type == kSourceMediaFile &&
                                                       HasMediaLoaded(m_source.Get())));
    if (!wanted || FAILED(ShowFileOverlay())) RemoveFileOverlay();
    UpdateRenderObject();  // draws the overlay over the item, or no more
    return S_OK;
}

HRESULT CVideoItem::SetOverlayConfiguration()
{
    // Most items show no overlay: they ask the source's graph nothing.
    ComPtr<ICefBrowser> browser;
    if (!m_overlayObject || FAILED(m_overlayObject->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid())))
        return E_UNEXPECTED;
    CString text = m_overlayConfig;
    int64_t position = 0, duration = 0;
    if (text.IsEmpty() && m_source && m_source->GetMediaTimes(position, duration))
        FormatPlaybackTimes(text, position, duration);
    {
        ScopedLock hold(m_overlayLock);
        if (text == m_lastOverlayConfig) return 1;
        m_lastOverlayConfig = text;
    }
    CString escaped, script;
    RETURN_IF_FAILED(EscapeJsString(escaped, text));
    script.Format(L"SetConfiguration('%s');", escaped);
    return browser->ExecuteScript(BStr(script));
}
