// The settings document of a page or movie source: each setting is the text of
// the root's child element of that name; a missing child changes nothing.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XmlDom.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Variant.h"
#include "sources/SourceSideFiles.h"
#include "sources/VideoSource.h"

namespace {

// The text of the root's child element, as written: the DOM's own text reading
// trims it, and only some settings are meant to be trimmed.
bool ReadElement(CKRXMLParser& document, const wchar_t* name, CString& text)
{
    ComPtr<IXMLDOMElement> root;
    if (!document.GetDocument() || document.GetDocument()->get_documentElement(root.Put()) != S_OK) return false;
    const ComPtr<IXMLDOMNode> element = FindChildElement(root.Get(), name);
    if (!element) return false;
    text.Empty();
    ComPtr<IXMLDOMNode> child;
    for (element->get_firstChild(child.Put()); child;) {
        DOMNodeType type = NODE_INVALID;
        Variant value;
        if (SUCCEEDED(child->get_nodeType(&type)) && (type == NODE_TEXT || type == NODE_CDATA_SECTION) &&
            SUCCEEDED(child->get_nodeValue(value.Put())) && value.vt == VT_BSTR)
            text += value.bstrVal;
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.Put());
        child = next;
    }
    return true;
}

bool IsTrueText(CString text)
{
    text.MakeLower();
    return text == L"on" || text == L"true" || text == L"1" || text == L"yes";
}

} // namespace

void CVideoSource::ApplySideFileSettings(CKRXMLParser& document)
{
    CString text;
    if (ReadElement(document, L"ConfigToShowOnAdd", text) && !text.IsEmpty()) m_configSideFile = text;
    if (m_showConfigRequest && ReadElement(document, L"ShowConfigOnAdd", text) && IsTrueText(text)) {
        m_showConfigRequest = false;
        if (!m_itemList.empty() && m_owner && m_owner->GetSafeHwnd())
            PostMessageW(m_owner->GetSafeHwnd(), kOpenItemConfigMessage, WPARAM(m_itemList.front()), 0);
    }
    if (ReadElement(document, L"RefreshOnSceneLoad", text)) m_refreshOnScnLoad = IsTrueText(text);
    if (ReadElement(document, L"RefreshOnSourceShow", text)) m_refreshOnSrcShow = IsTrueText(text.Trim());
    if (ReadElement(document, L"RightClickEnabled", text)) m_browserRightClick = IsTrueText(text);
    if (ReadElement(document, L"BrowserCookiePath", text)) m_browserCookiePath = text;
    const struct {
        const wchar_t* name;
        int32_t bit;
    } flags[] = {
        {L"BrowserCookiePersist", kCookiePersist},
        {L"UseBrowserCookiePath", kCookieUsePath},
        {L"BrowserLocalRequestCtx", kCookieLocalRequestContext},
    };
    for (const auto& flag : flags)
        if (ReadElement(document, flag.name, text)) SetCookieFlag(m_browserCookieFlags, flag.bit, ParseLong(text) != 0);
}
