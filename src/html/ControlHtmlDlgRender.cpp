// The HTML dialog's render-engine objects: an off-screen page without layered
// painting is drawn by the engine from a "cef" object fed by the dialog's browser,
// placed over the client area by a "scene" object. The engine also tells whether
// an encoder can be made.
#include "html/ControlHtmlDlg.h"

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/ObjectXmlText.h"

namespace {

// The message the engine posts to the dialog about its cef object.
constexpr UINT kCefObjectMessage = 0x419;

// A new GUID's text without any braces; empty when it cannot be formatted.
CString BareGuidText(const GUID& guid)
{
    CString text;
    FormatGuid(text, guid);
    std::wstring& raw = text.Str();
    while (!raw.empty() && (raw.front() == L'{' || raw.front() == L'}')) raw.erase(raw.begin());
    while (!raw.empty() && (raw.back() == L'{' || raw.back() == L'}')) raw.pop_back();
    return text;
}

} // namespace

ComPtr<IRenderEngine> CControlHtmlDlg::GetOwnerRenderEngine()
{
    ComPtr<IRenderEngine> engine;
    if (m_owner) engine = m_owner->m_renderEngine;
    return engine;
}

void CControlHtmlDlg::RegisterWithRenderEngine()
{
    if (!m_offscreen || m_layeredPainting || !m_browser) return;
    const ComPtr<IRenderEngine> engine = GetOwnerRenderEngine();
    if (!engine) return;

    GUID guid{};
    CString guidText;
    if (SUCCEEDED(::CoCreateGuid(&guid))) guidText = BareGuidText(guid);
    const CString cefId = FormatString(L"htmldlg-cef-%s-%I64u", guidText, uint64_t(NextObjectId()));
    const CString mixId = FormatString(L"htmldlg-mix-%s-%I64u", guidText, uint64_t(NextObjectId()));
    const int64_t window = int64_t(reinterpret_cast<INT_PTR>(m_hWnd));
    const CString cefXml = FormatString(L"<object id=\"%s\" type=\"cef\">\r\n\t<bitmapinfoheader/>\r\n\t<event hWnd=\"%I64d\" "
                                        L"Msg=\"%u\" wParam=\"0\"/>\r\n\t<data value=\"%I64d\"/>\r\n</object>",
                                        cefId, window, kCefObjectMessage, window);
    CString sceneXml;
    BuildSceneXml(sceneXml, mixId, cefId);

    ComPtr<IRenderEngineObject> cefObject, mixObject;
    if (FAILED(engine->CreateObject(BStr(cefXml), m_browser.Get(), cefObject.Put()))) return;
    if (FAILED(engine->CreateObject(BStr(sceneXml), nullptr, mixObject.Put()))) return;
    ComPtr<ICefBrowser> answer;
    if (FAILED(cefObject->QueryInterface(__uuidof(ICefBrowser), answer.PutVoid())) || !answer) return;
    answer.Reset();
    m_cefObjectId = cefId;
    m_cefObject = cefObject;
    m_mixId = mixId;
    m_mixObject = mixObject;
}

void CControlHtmlDlg::BuildSceneXml(CString& xml, const CString& sceneId, const CString& cefId)
{
    RECT client{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &client);
    const CString render = FormatString(
        L"\t<render left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\" hwnd=\"%I64d\" />\r\n", int(client.left),
        int(client.top), int(client.right), int(client.bottom), int64_t(reinterpret_cast<INT_PTR>(m_hWnd)));
    const CString placement = FormatString(L"\t<object id=\"%s\" pos=\"9\" minfilter=\"%d\" magfilter=\"%d\" "
                                           L"color=\"%u\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n\t</object>\r\n",
                                           cefId, 1, 1, 4294967295u);
    const CString header = FormatString(L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"%d\" "
                                        L"biBitCount=\"%d\" />\r\n\t<params composition=\"%d\" />\r\n",
                                        int(client.right - client.left), int(client.bottom - client.top), 0, 32, 1);
    xml = FormatString(L"<object id=\"%s\" type=\"scene\">\r\n%s%s%s%s%s</object>", sceneId, render,
                       m_sceneFragment1, placement, m_sceneFragment2, header);
}

HRESULT CControlHtmlDlg::BuildMixSceneXml(CString& xml, const CString& sceneId)
{
    BuildSceneXml(xml, sceneId, m_cefObjectId);
    return S_OK;
}

void CControlHtmlDlg::UpdateRenderObject()
{
    if (!m_mixObject) return;
    CString xml;
    BuildMixSceneXml(xml, m_mixId);
    m_mixObject->SetObjectXml(BStr(xml), 0);
}

HRESULT CControlHtmlDlg::CheckEncoder(const wchar_t* text)
{
    GUID guid{};
    RETURN_IF_FAILED(::CoCreateGuid(&guid));
    CString guidText;
    FormatGuid(guidText, guid);
    // The page's text goes in as an attribute value, never as markup of its own.
    CString fileName;
    AppendAttributeText(fileName, text ? text : L"");
    const CString xml = FormatString(L"<object id=\"workspace_wm_enctest-%s\" type=\"encode\">\n\t<bitmapinfoheader />\n"
                                     L"\t<data filename=\"%s\" value=\"workspace_wm-0\" />\n\t<params />\n</object>",
                                     guidText, fileName);
    const ComPtr<IRenderEngine> engine = GetOwnerRenderEngine();
    RETURN_HR_IF_NULL(E_FAIL, engine);
    ComPtr<IRenderEngineObject> object;
    return engine->CreateObject(BStr(xml), nullptr, object.Put());
}
