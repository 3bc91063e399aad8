#include "sources/SourceBridgeCalls.h"

#include <vector>

#include "core/KRXMLParser.h"
#include "core/PageOrigin.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/ConnectionSeams.h"
#include "sources/PageCaller.h"
#include "sources/VideoSource.h"

namespace source_bridge {

LONG GetVolume(CVideoSource& source)
{
    ScopedLockIf hold(source.GetOwnerLock());
    return LONG(source.GetEffectiveVolume(source.IsShownInPrimaryView()));
}

CString LookUpOwnerMap(CVideoSource& source, const CString& name, bool protectedMap)
{
    return source.m_owner ? source.m_owner->m_pages.LookUp(name, protectedMap) : CString();
}

HRESULT ApplyRenderParams(CVideoSource& source, const wchar_t* xml)
{
    CKRXMLParser2 parsed;
    RETURN_IF_FAILED(parsed.LoadXml(xml));
    if (!source.m_engineObject) return S_OK;
    const int width = int(wcstol(parsed.GetAttributeValue(L"params\\width", L""), nullptr, 10));
    const int height = int(wcstol(parsed.GetAttributeValue(L"params\\height", L""), nullptr, 10));
    ScopedLockIf hold(source.GetOwnerLock());
    source.m_renderSize = width >= 1 && height >= 1 ? SIZE{width, height} : SIZE{0, 0};
    source.UpdateContentSize();
    for (CVideoItem* item : std::vector<CVideoItem*>(source.m_itemList)) item->UpdateTransform();
    if (source.m_owner) source.m_owner->RefreshScenesOfSource(source);
    return S_OK;
}

HRESULT ApplyPageParams(CVideoSource& source, const wchar_t* xml)
{
    source.m_pageParams = xml;  // kept even when it does not parse
    CKRXMLParser2 parsed;
    RETURN_IF_FAILED(parsed.LoadXml(xml));
    ScopedLockIf hold(source.GetOwnerLock());
    source.ApplySideFileSettings(parsed.Parser());
    if (source.m_owner) source.m_owner->NoteShowChange(ShowChange::OfSource(&source));
    return S_OK;
}

namespace {

// Who the content is: the page the web-browser control shows, once it shows
// one with an origin (the stored page may have led it to a site), else what
// the source stores.
CString ContentCallerIdentity(CVideoSource& source)
{
    const bool trusted = source.ContentStoredAtFullAccess();
    BStr location;
    if (source.m_webBrowser && SUCCEEDED(source.m_webBrowser->get_LocationURL(location.Put()))) {
        const CString shown = PageOriginOf(location.ToString());
        if (!shown.IsEmpty()) return PageCallerIdentity(shown, trusted);
    }
    return PageCallerIdentity(ContentPageOrigin(source.GetGrantIdentity()), trusted);
}

// The content calls as itself.
HRESULT ContentPropertyCall(CVideoSource& source, const wchar_t* name, CString& value, int get)
{
    ScopedLockIf hold(source.GetOwnerLock());
    const CPageCallerScope caller(&source, RightsOfPage(source), ContentCallerIdentity(source), kContentLevel);
    return source.PropertyCall(name, value, get, kContentLevel);
}

} // namespace

HRESULT GetLocalProperty(CVideoSource& source, const wchar_t* name, CString& value)
{
    return ContentPropertyCall(source, name, value, 1);
}

HRESULT SetLocalProperty(CVideoSource& source, const wchar_t* name, const wchar_t* value)
{
    CString text = value;
    return ContentPropertyCall(source, name, text, 0);
}

HRESULT CopyToClipboard(CVideoSource& source, const wchar_t* text)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, source.m_owner);
    source.m_owner->SetClipboardText(text, CF_UNICODETEXT);
    return S_OK;
}

} // namespace source_bridge
