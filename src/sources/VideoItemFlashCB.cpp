// The movie's requests: one table, one row per request name, with whether a
// handled request is written to the log. Answers are external-interface values.
#include "sources/VideoItemFlashCB.h"

#include <iterator>
#include <new>
#include <vector>

#include "core/KRXMLParser.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/DispatchCall.h"
#include "platform/HResult.h"
#include "sources/SourceBridgeCalls.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kUndefined[] = L"<undefined/>";

struct FlashRequest {
    CVideoSource& source;
    CKRXMLParser2& request;
    CString answer;     // empty: the answer stays "<undefined/>"
    bool logged = true; // cleared by a request that did nothing

    CString Argument(const wchar_t* path = L"arguments\\string") { return request.GetText(path, L""); }
};

HRESULT AnswerText(FlashRequest& call, const wchar_t* value)
{
    call.answer = FlashStringValue(value);
    return S_OK;
}

HRESULT SetRenderParams(FlashRequest& call)
{
    return source_bridge::ApplyRenderParams(call.source, call.Argument());
}

HRESULT SetConfiguration(FlashRequest& call)
{
    CVideoSource& source = call.source;
    const CString configuration = call.Argument();
    {
        ScopedLockIf hold(source.GetOwnerLock());
        const int star = source.m_item.Find(L'*');
        if (star > 0) source.m_item = source.m_item.Left(star);
        if (!configuration.IsEmpty()) source.m_item += L"*" + configuration;
    }
    CCorvixMavrenDlg* owner = source.m_owner;
    if (!owner) return S_OK;
    for (const ComPtr<CCorvixMavrenView>& view : owner->m_views) {
        if (!view || !view->m_tutorialItem || view->m_tutorialItem->m_source.Get() != &source) continue;
        view->m_tutorialConfig = configuration;
        owner->m_appEvents.FireAppOnEvent(L"tutorialcfg", configuration, L"");
        return S_OK;
    }
    // Every scene that shows the movie keeps its configuration, those no view shows too.
    owner->NoteShowChange(ShowChange::OfSource(&source));
    owner->OnPresentationModified();
    return S_OK;
}

HRESULT GetConfiguration(FlashRequest& call)
{
    CString path;
    {
        ScopedLockIf hold(call.source.GetOwnerLock());
        path = call.source.m_item;
    }
    return AnswerText(call, path);
}

HRESULT EnableEmptySceneHint(FlashRequest& call)
{
    CCorvixMavrenDlg* owner = call.source.m_owner;
    if (!owner) return S_OK;
    owner->m_settings.m_showEmptySceneHint = int32_t(ParseLong(call.Argument()));
    // A copy: a refresh may change the list.
    const std::vector<ComPtr<CCorvixMavrenView>> views = owner->m_views;
    for (const ComPtr<CCorvixMavrenView>& view : views) {
        if (!view || !view->m_created) continue;
        view->UpdateTutorial();
        view->UpdateScaledWorkspace();
        view->RebuildWorkspaceObjects();
    }
    return S_OK;
}

HRESULT SetParams(FlashRequest& call) { return source_bridge::ApplyPageParams(call.source, call.Argument()); }

HRESULT GetVolume(FlashRequest& call)
{
    call.answer.Format(L"<string>%d</string>", int(source_bridge::GetVolume(call.source)));
    return S_OK;
}

// The three property reads: nothing for an empty name; a text answer is logged.
template <class Read> HRESULT AnswerNamedRead(FlashRequest& call, Read read)
{
    const CString name = call.Argument();
    call.logged = false;
    if (name.IsEmpty()) return S_OK;
    call.logged = SUCCEEDED(AnswerText(call, read(name)));
    return S_OK;
}

HRESULT GetGlobalProperty(FlashRequest& call)
{
    return AnswerNamedRead(call, [&](const CString& name) {
        return source_bridge::LookUpOwnerMap(call.source, name, false);
    });
}

HRESULT GetProtectedProperty(FlashRequest& call)
{
    return AnswerNamedRead(call, [&](const CString& name) {
        return source_bridge::LookUpOwnerMap(call.source, name, true);
    });
}

HRESULT GetLocalProperty(FlashRequest& call)
{
    return AnswerNamedRead(call, [&](const CString& name) {
        CString value;
        if (FAILED(source_bridge::GetLocalProperty(call.source, name, value))) value.Empty();
        return value;
    });
}

HRESULT SetLocalProperty(FlashRequest& call)
{
    const CString name = call.Argument(L"arguments\\string 0");
    call.logged = !name.IsEmpty();
    if (name.IsEmpty()) return S_OK;
    const HRESULT set = source_bridge::SetLocalProperty(call.source, name, call.Argument(L"arguments\\string 1"));
    call.answer = SUCCEEDED(set) ? L"<true/>" : L"<false/>";
    return S_OK;
}

HRESULT CopyToClipboard(FlashRequest& call)
{
    source_bridge::CopyToClipboard(call.source, call.Argument());
    call.answer = L"<true/>";
    return S_OK;
}

struct FlashRequestRow {
    const wchar_t* name;
    HRESULT (*handler)(FlashRequest& call);
    bool logged;
};

constexpr FlashRequestRow kRequests[] = {
    {L"SetRenderParams", &SetRenderParams, false},
    {L"SetConfiguration", &SetConfiguration, false},
    {L"GetConfiguration", &GetConfiguration, false},
    {L"EnableEmptySceneHint", &EnableEmptySceneHint, true},
    {L"SetParams", &SetParams, true},
    {L"GetVolume", &GetVolume, false},
    {L"GetGlobalProperty", &GetGlobalProperty, true},
    {L"GetProtectedProperty", &GetProtectedProperty, true},
    {L"GetLocalProperty", &GetLocalProperty, true},
    {L"SetLocalProperty", &SetLocalProperty, true},
    {L"CopyToClipboard", &CopyToClipboard, true},
};
static_assert(std::size(kRequests) == 11);

const FlashRequestRow* FindRequest(const CString& name)
{
    for (const FlashRequestRow& row : kRequests)
        if (name == row.name) return &row;
    return nullptr;
}

} // namespace

CString FlashStringValue(const wchar_t* text)
{
    return text && *text ? L"<string>" + EscapeXmlText(text) + L"</string>" : CString(L"<string/>");
}

CString FlashInvokeRequest(const wchar_t* name, const std::vector<const wchar_t*>& texts)
{
    CString arguments;
    for (const wchar_t* text : texts) arguments += L"<string>" + EscapeXmlText(text) + L"</string>";
    return FormatString(L"<invoke name=\"%s\" returntype=\"xml\"><arguments>%s</arguments></invoke>", name,
                        arguments);
}

HRESULT CVideoItemFlashCB::Create(CVideoSource* source, ComPtr<CVideoItemFlashCB>& place)
{
    place.Reset();
    CVideoItemFlashCB* created = new (std::nothrow) CVideoItemFlashCB(source);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}

HRESULT CVideoItemFlashCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == IID_IDispatch || iid == DIID_ShockwaveFlashEvents)
        return GetInterface(static_cast<IDispatch*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CVideoItemFlashCB::OnFlashCall(BSTR request)
{
    RETURN_HR_IF_NULL(E_POINTER, request);
    if (!m_source) return S_OK;
    ComPtr<CVideoSource> hold(m_source);
    IDispatch* player = m_source->m_flashControl.Get();
    const auto answer = [&](const wchar_t* value) {
        if (player) dispatch::Call(player, L"SetReturnValue", {Variant(value)});
    };
    answer(kUndefined);
    return ComBoundary([&] {
        CKRXMLParser2 parsed;
        RETURN_IF_FAILED(parsed.LoadXml(request));
        const FlashRequestRow* row = FindRequest(parsed.GetAttributeValue(L"name", L""));
        bool logged = true;
        if (row) {
            FlashRequest call{*hold.Get(), parsed, CString(), true};
            RETURN_IF_FAILED(row->handler(call));
            if (!call.answer.IsEmpty()) answer(call.answer);
            logged = row->logged && call.logged;
        }
        // One request, one log line, whatever the movie put into it.
        if (logged) LogPrintf(L"flash call %s\n", EscapeControlChars(request));
        return S_OK;
    });
}

HRESULT CVideoItemFlashCB::GetTypeInfoCount(UINT* count)
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = 0;
    return S_OK;
}

HRESULT CVideoItemFlashCB::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT CVideoItemFlashCB::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT CVideoItemFlashCB::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                  UINT*)
{
    if (id != kFlashCallId) return S_OK;
    if (!parameters || parameters->cArgs != 1 || parameters->rgvarg[0].vt != VT_BSTR) return DISP_E_BADPARAMCOUNT;
    return OnFlashCall(parameters->rgvarg[0].bstrVal);
}
