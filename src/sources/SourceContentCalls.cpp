// Calls into the content a source runs: a page in the web-browser control or in
// the browser of the render engine. Each operation picks the content object
// once and asks it; function names are checked before any script is built and
// arguments are escaped for single-quoted script strings.
#include <exdisp.h>
#include <mshtml.h>

#include <memory>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "core/KRXMLParser.h"
#include "platform/BStr.h"
#include "platform/DispatchCall.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoItemFlashCB.h"
#include "sources/VideoSource.h"

namespace {

class SourceContent {
public:
    virtual ~SourceContent() = default;
    // The function with its text arguments; 'answer' (optional) gets its text.
    virtual HRESULT Call(const wchar_t* function, const std::vector<const wchar_t*>& arguments, CString* answer) = 0;
    // Whether the content answers a function call itself (else the page stores it).
    virtual bool AnswersDirectly() const = 0;
    // The Get<name> answer of content that answers directly; S_FALSE when it
    // answers no text, which leaves 'value' as it was.
    virtual HRESULT GetSetting(const wchar_t* function, CString& value) { return Call(function, {}, &value); }
    // The Set<name> call of a setting; its answer is not read.
    virtual HRESULT SetSetting(const wchar_t* function, const CString& value)
    {
        return Call(function, {value.GetString()}, nullptr);
    }
    virtual HRESULT SetVolume(int32_t volume) = 0;
};

// The movie in the Flash player: external-interface requests, answered in XML.
class FlashContent final : public SourceContent {
public:
    FlashContent(IDispatch* player, const CString& wrapper) : m_player(player), m_wrapper(wrapper) {}

    HRESULT Call(const wchar_t* function, const std::vector<const wchar_t*>& arguments, CString* answer) override
    {
        CKRXMLParser2 parsed;
        RETURN_IF_FAILED(Ask(function, arguments, answer ? &parsed : nullptr));
        if (!answer) return S_OK;
        // The first text answer, else the first number; S_FALSE: neither.
        BStr text;
        if (parsed.Parser().GetText(L"string", text.Put(), nullptr) != S_OK &&
            parsed.Parser().GetText(L"number", text.Put(), nullptr) != S_OK)
            return S_FALSE;
        *answer = text.ToString();
        return S_OK;
    }
    bool AnswersDirectly() const override { return true; }
    // A setting's value is the answer's text, empty when it has none.
    HRESULT GetSetting(const wchar_t* function, CString& value) override
    {
        CKRXMLParser2 parsed;
        RETURN_IF_FAILED(Ask(function, {}, &parsed));
        BStr text;
        value = parsed.Parser().GetText(L"string", text.Put(), nullptr) == S_OK ? text.ToString() : CString();
        return S_OK;
    }
    // A movie played inside the wrapper takes every setting after the wrapper's path.
    HRESULT SetSetting(const wchar_t* function, const CString& value) override
    {
        const CString sent = m_wrapper.IsEmpty() ? value : FormatString(L"%s*%s", m_wrapper, value);
        return Call(function, {sent.GetString()}, nullptr);
    }
    HRESULT SetVolume(int32_t volume) override
    {
        return dispatch::Call(m_player.Get(), L"CallFunction",
                              {Variant(FormatString(L"<invoke name=\"SetVolume\" returntype=\"xml\"><arguments>"
                                                    L"<number>%d</number></arguments></invoke>",
                                                    volume))});
    }

private:
    // Sends the request; 'answer' (optional) gets the reply wrapped in one root.
    HRESULT Ask(const wchar_t* function, const std::vector<const wchar_t*>& texts, CKRXMLParser2* answer)
    {
        Variant result;
        RETURN_IF_FAILED(
            dispatch::Call(m_player.Get(), L"CallFunction", {Variant(FlashInvokeRequest(function, texts))}, &result));
        return answer ? answer->LoadXml(FormatString(L"<temp>%s</temp>", result.ToString())) : S_OK;
    }

    ComPtr<IDispatch> m_player;
    CString m_wrapper;  // the wrapper movie's path while the movie plays inside it
};

// The script object of the web-browser control's document.
class ControlContent final : public SourceContent {
public:
    explicit ControlContent(IWebBrowser2* browser) : m_browser(browser) {}

    HRESULT Call(const wchar_t* function, const std::vector<const wchar_t*>& arguments, CString* answer) override
    {
        std::vector<Variant> values;
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) values.emplace_back(*it);
        Variant result;
        RETURN_IF_FAILED(Invoke(function, values.data(), UINT(values.size()), result));
        // S_FALSE: the answer is no text and 'answer' stays as it was.
        if (answer) {
            if (FAILED(VariantChangeType(&result, &result, 0, VT_BSTR))) return S_FALSE;
            *answer = result.bstrVal ? result.bstrVal : L"";
        }
        return S_OK;
    }
    bool AnswersDirectly() const override { return true; }
    HRESULT SetVolume(int32_t volume) override
    {
        Variant value(volume), result;
        return Invoke(L"SetVolume", &value, 1, result);
    }

private:
    // 'arguments' in reverse order, as IDispatch takes them.
    HRESULT Invoke(const wchar_t* function, VARIANT* arguments, UINT count, Variant& result)
    {
        ComPtr<IDispatch> document;
        RETURN_IF_FAILED(m_browser->get_Document(document.Put()));
        ComPtr<IHTMLDocument> html;
        if (!document || FAILED(document->QueryInterface(IID_IHTMLDocument, html.PutVoid()))) return E_NOTIMPL;
        ComPtr<IDispatch> script;
        RETURN_IF_FAILED(html->get_Script(script.Put()));
        RETURN_HR_IF_NULL(E_NOTIMPL, script);
        BStr name(function);
        LPOLESTR names[] = {name.Get()};
        DISPID id = 0;
        RETURN_IF_FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        DISPPARAMS parameters{arguments, nullptr, count, 0};
        return script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result.Put(), nullptr,
                              nullptr);
    }

    ComPtr<IWebBrowser2> m_browser;
};

// The page of the render engine's browser: script text; the page answers by
// storing a page setting under the function's name.
class PageContent final : public SourceContent {
public:
    explicit PageContent(ICefBrowser* browser) : m_browser(browser) {}

    HRESULT Call(const wchar_t* function, const std::vector<const wchar_t*>& arguments, CString*) override
    {
        CString script = function;
        script += L'(';
        for (size_t i = 0; i < arguments.size(); ++i) {
            CString escaped;
            RETURN_IF_FAILED(EscapeJsString(escaped, arguments[i]));
            script.AppendFormat(i ? L", '%s'" : L"'%s'", escaped);
        }
        script += L");";
        return m_browser->ExecuteScript(BStr(script));
    }
    bool AnswersDirectly() const override { return false; }
    HRESULT SetVolume(int32_t volume) override
    {
        return m_browser->ExecuteScript(BStr(FormatString(L"SetVolume(%d);", volume)));
    }

private:
    ComPtr<ICefBrowser> m_browser;
};

// The content of the source, asked in order: the movie player, the web-browser
// control, then the page.
std::unique_ptr<SourceContent> FindContent(CVideoSource& source)
{
    if (source.m_flashControl)
        return std::make_unique<FlashContent>(source.m_flashControl.Get(),
                                              source.m_swfWrapped ? CVideoSource::GetSwfWrapperPath() : CString());
    if (source.m_webBrowser) return std::make_unique<ControlContent>(source.m_webBrowser.Get());
    if (source.m_pageBrowser) return std::make_unique<PageContent>(source.m_pageBrowser.Get());
    return nullptr;
}

} // namespace

bool CVideoSource::GetPageSetting(const wchar_t* name, CString& value)
{
    ScopedLock hold(m_settingsLock);
    const auto found = m_pageSettings.find(name);
    if (found == m_pageSettings.end()) return false;
    value = found->second;
    return true;
}

void CVideoSource::SetPageSetting(const wchar_t* name, const wchar_t* value)
{
    ScopedLock hold(m_settingsLock);
    m_pageSettings[name] = value;
}

HRESULT CVideoSource::InvokeContentFunction(CString& result, const wchar_t* function, const wchar_t* argument)
{
    RETURN_HR_IF_NULL(E_POINTER, function);
    RETURN_HR_IF(E_INVALIDARG, !IsSafeFunctionName(function));
    // A call names a function of the content; text for it to run is not one.
    RETURN_HR_IF(E_ACCESSDENIED, EvaluatesScriptText(function));
    return ComBoundary([&] {
        const std::unique_ptr<SourceContent> content = FindContent(*this);
        RETURN_HR_IF_NULL(E_UNEXPECTED, content);
        std::vector<const wchar_t*> arguments;
        if (argument) arguments.push_back(argument);
        if (content->AnswersDirectly()) {
            CString answer;
            const HRESULT hr = content->Call(function, arguments, &answer);
            RETURN_IF_FAILED(hr);
            if (hr == S_OK) result = answer;
            return S_OK;
        }
        RETURN_IF_FAILED(content->Call(function, arguments, nullptr));
        GetPageSetting(function, result);
        return S_OK;
    });
}

HRESULT CVideoSource::ExecuteScript(const wchar_t* script)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_pageBrowser);
    const HRESULT hr = m_pageBrowser->ExecuteScript(BStr(script));
    return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT CVideoSource::GetConfigurationPage(CString& page)
{
    return ComBoundary([&] {
        const std::unique_ptr<SourceContent> content = FindContent(*this);
        RETURN_HR_IF_NULL(E_UNEXPECTED, content);
        if (!content->AnswersDirectly()) return GetPageSetting(L"ConfigurationPage", page) ? S_OK : E_FAIL;
        // The page address is text: an answer without text is an empty page.
        CString answer;
        const HRESULT hr = content->GetSetting(L"GetConfigurationPage", answer);
        RETURN_IF_FAILED(hr);
        page = hr == S_OK ? answer : CString();
        return S_OK;
    });
}

HRESULT CVideoSource::CallContentGetSet(CString& value, bool get, const wchar_t* name)
{
    const CString setting = name ? name : L"Configuration";
    RETURN_HR_IF(E_INVALIDARG, !IsSafeFunctionName(setting));
    return ComBoundary([&] {
        const std::unique_ptr<SourceContent> content = FindContent(*this);
        RETURN_HR_IF_NULL(E_UNEXPECTED, content);
        const CString function = FormatString(L"%s%s", get ? L"Get" : L"Set", setting);
        if (!get) return content->SetSetting(function, value);
        if (content->AnswersDirectly()) {
            const HRESULT hr = content->GetSetting(function, value);
            return hr == S_FALSE ? DISP_E_TYPEMISMATCH : hr;
        }
        return GetPageSetting(setting, value) ? S_OK : E_FAIL;
    });
}

HRESULT CVideoSource::SetContentVolume(int32_t volume)
{
    if (m_engineObject) {
        m_engineObject->SetParameter(BStr(CString(L"audio\\level")),
                                           BStr(FormatString(L"%.9e", double(float(volume) / 100))));
    }
    if (m_owner && m_owner->m_soundControl) return S_OK;
    const std::unique_ptr<SourceContent> content = FindContent(*this);
    return content ? content->SetVolume(volume) : E_UNEXPECTED;
}

HRESULT CVideoSource::UpdateContentSize()
{
    if (m_type != kSourceFlash && m_type != kSourceWebPage && m_type != kSourceModel3d) return E_UNEXPECTED;
    if (HasBrowserSize()) m_contentSize = {m_browserSizeX, m_browserSizeY};
    else if (m_renderSize.cx >= 1 && m_renderSize.cy >= 1) m_contentSize = m_renderSize;
    else m_contentSize = {0, 0};
    if (m_contentSize.cx < 1 || m_contentSize.cy < 1) {
        if (CountItemsInRegularScenes() >= 2 && UpdateBrowserSizeFromItems() == 0)
            m_contentSize = {m_browserSizeX, m_browserSizeY};
    }
    if (m_engineObject) {
        m_engineObject->SetIntParameter(BStr(CString(L"bitmapinfoheader\\biWidth")), m_contentSize.cx);
        m_engineObject->SetIntParameter(BStr(CString(L"bitmapinfoheader\\biHeight")), m_contentSize.cy);
    }
    return S_OK;
}

int CVideoSource::UpdateBrowserSizeFromItems()
{
    if (m_itemList.empty()) return 1;
    CVideoItem* chosen = m_itemList.front();
    for (CVideoItem* item : m_itemList)
        if (item->InRegularScene()) {
            chosen = item;
            break;
        }
    ItemPlacementInfo placement;
    chosen->GetPlacementInfo(placement);
    const SIZE size = placement.pixels;
    if (m_owner) {
        CString items;
        PropertyCall(L"itemlist", items, 1, CCorvixMavrenDlg::kFullAccess);
        const CString sizes = FormatString(L"%d,%d;%d,%d", int(size.cx), int(size.cy), m_browserSizeX, m_browserSizeY);
        m_owner->m_appEvents.FireAppOnEvent(L"videoitem:browsersizeforce", items, sizes);
    }
    const bool changed = m_browserSizeX != size.cx || m_browserSizeY != size.cy;
    m_browserSizeX = size.cx;
    m_browserSizeY = size.cy;
    if (changed) connection_seams::NoteKeptSettingChanged(*this);
    return 0;
}

HRESULT CVideoSource::NotifyLocalProperty(const wchar_t* name, const wchar_t* value, const wchar_t* itemId)
{
    if (m_flashControl)
        FlashContent(m_flashControl.Get(), CString()).Call(L"UpdateLocalProperty", {name, value, itemId}, nullptr);
    if (m_webBrowser) ControlContent(m_webBrowser.Get()).Call(L"UpdateLocalProperty", {name, value, itemId}, nullptr);
    if (m_pageBrowser) PageContent(m_pageBrowser.Get()).Call(L"UpdateLocalProperty", {name, value, itemId}, nullptr);
    return S_OK;
}
