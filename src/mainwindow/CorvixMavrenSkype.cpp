#include "mainwindow/CorvixMavrenSkype.h"

#include <iterator>
#include <vector>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/DispatchCall.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "platform/Wnd.h"

namespace {

constexpr wchar_t kCommandPrefix[] = L"CorvixMavren ";
constexpr LONG kConnectProtocol = 5;
constexpr UINT kMostArguments = 8;

// The sink's events: the types of their parameters in declaration order, and
// the handler that takes them typed.
constexpr UINT kMostParameters = 2;  // no event we handle has more
struct SinkEntry {
    DISPID dispid;
    VARTYPE parameters[kMostParameters];
    UINT count;
    HRESULT (*handle)(CCorvixMavrenSkype& sink, const Variant* arguments);
};

const SinkEntry kSinkMap[] = {
    {kSkypeMessageStatusDispid, {VT_UNKNOWN, VT_I4}, 2,
     [](CCorvixMavrenSkype& sink, const Variant* arguments) {
         return sink.OnMessageStatus(arguments[0].punkVal, arguments[1].lVal);
     }},
};

// The argument for declared parameter 'index': a named argument by its
// position, else the positional ones, which DISPPARAMS holds in reverse order.
const VARIANT* ArgumentAt(const DISPPARAMS& params, UINT index)
{
    for (UINT named = 0; named < params.cNamedArgs; ++named)
        if (params.rgdispidNamedArgs[named] == DISPID(index)) return &params.rgvarg[named];
    const UINT positional = params.cArgs - params.cNamedArgs;
    if (index >= positional) return nullptr;
    return &params.rgvarg[params.cArgs - 1 - index];
}

// An argument as the declared type; false when it is not of that type.
bool ReadArgument(const VARIANT& argument, VARTYPE type, Variant& value)
{
    const VARIANT* given = &argument;
    if (given->vt == (VT_VARIANT | VT_BYREF) && given->pvarVal) given = given->pvarVal;
    if (type == VT_UNKNOWN) {
        if ((given->vt != VT_UNKNOWN && given->vt != VT_DISPATCH) || !given->punkVal) return false;
        value.vt = VT_UNKNOWN;
        value.punkVal = given->punkVal;
        value.punkVal->AddRef();
        return true;
    }
    return SUCCEEDED(VariantChangeType(&value, const_cast<VARIANT*>(given), 0, type));
}

} // namespace

bool IsAllowedSkypeSender(const wchar_t* list, const wchar_t* sender)
{
    if (!sender || !*sender) return false;
    std::vector<CString> names;
    SplitToVector(names, list, L'|');
    for (CString& name : names)
        if (!name.Trim().IsEmpty() && name == sender) return true;
    return false;
}

ComPtr<CCorvixMavrenSkype> CCorvixMavrenSkype::Create(CCorvixMavrenDlg* dialog)
{
    ComPtr<CCorvixMavrenSkype> sink(new CCorvixMavrenSkype(dialog));
    sink->Connect();
    return sink;
}

void CCorvixMavrenSkype::Connect()
{
    if (FAILED(m_skype.CreateInstance(CLSID_Skype))) return;
    ComPtr<IConnectionPoint> point;
    if (FAILED(FindEventsConnection(point)) || FAILED(point->Advise(this, &m_cookie))) {
        m_cookie = kNotAdvised;
        return;
    }
    m_advised = true;
    m_skype->Attach(kConnectProtocol, VARIANT_FALSE);
}

void CCorvixMavrenSkype::Disconnect()
{
    m_dialog = nullptr;
    ComPtr<IConnectionPoint> point;
    if (m_advised && SUCCEEDED(FindEventsConnection(point)) && SUCCEEDED(point->Unadvise(m_cookie))) {
        m_cookie = kNotAdvised;
        m_advised = false;
    }
    m_skype.Reset();
}

void CCorvixMavrenSkype::Destroy(ComPtr<CCorvixMavrenSkype>& member)
{
    if (!member) return;
    member->Disconnect();
    member.Reset();
}

ULONG CCorvixMavrenSkype::AddRef() { return ++m_references; }

ULONG CCorvixMavrenSkype::Release()
{
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT CCorvixMavrenSkype::FindEventsConnection(ComPtr<IConnectionPoint>& point)
{
    ComPtr<IConnectionPointContainer> container;
    RETURN_HR_IF_NULL(E_POINTER, m_skype);
    RETURN_IF_FAILED(m_skype.As(container));
    return container->FindConnectionPoint(DIID_SkypeEvents, point.Put());
}

STDMETHODIMP CCorvixMavrenSkype::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == GUID_NULL) return E_NOINTERFACE;
    if (iid == DIID_SkypeEvents || iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP CCorvixMavrenSkype::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CCorvixMavrenSkype::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CCorvixMavrenSkype::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CCorvixMavrenSkype::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                        EXCEPINFO*, UINT*)
{
    // A chat command switches scenes and tells pages, whose calls may end the
    // studio: the window and this sink stay until the event has returned, and
    // the sink until Skype lets go of it.
    const ComPtr<CCorvixMavrenSkype> self(this);
    const CUnwindHold handling;
    const SinkEntry* entry = nullptr;
    for (const SinkEntry& candidate : kSinkMap)
        if (candidate.dispid == dispid) entry = &candidate;
    if (!entry) return S_OK;
    RETURN_HR_IF_NULL(E_INVALIDARG, params);
    if (params->cArgs > kMostArguments) return E_FAIL;
    for (UINT named = 0; named < params->cNamedArgs; ++named)
        if (params->rgdispidNamedArgs[named] > DISPID(kMostArguments - 1)) return E_FAIL;

    Variant arguments[kMostParameters];
    for (UINT index = 0; index < entry->count; ++index) {
        const VARIANT* argument = ArgumentAt(*params, index);
        if (!argument) return DISP_E_BADPARAMCOUNT;
        if (!ReadArgument(*argument, entry->parameters[index], arguments[index])) return DISP_E_TYPEMISMATCH;
    }
    const HRESULT handled = entry->handle(*this, arguments);
    if (result) {
        VariantClear(result);
        result->vt = VT_I4;
        result->lVal = handled;
    }
    return S_OK;
}

HRESULT CCorvixMavrenSkype::OnMessageStatus(IUnknown* message, LONG status)
{
    if (status != kSkypeMessageReceived || !message) return S_OK;
    ComPtr<IDispatch> chat;
    RETURN_IF_FAILED(message->QueryInterface(IID_IDispatch, chat.PutVoid()));
    // The message's dual interface: its body getter is entry 14.
    BStr body;
    RETURN_IF_FAILED(static_cast<ISkypeChatMessage*>(chat.Get())->get_Body(body.Put()));
    const CString text = body.ToString();
    if (!StringStartsWith(text, kCommandPrefix) || !m_dialog) return S_OK;

    Variant sender;
    const HRESULT read = dispatch::Get(chat.Get(), L"FromHandle", sender);
    const CString senderName = SUCCEEDED(read) ? sender.ToString() : CString();
    // Read after the last call out to Skype, which may run anything meanwhile: a
    // client that turned "interactskype" off disconnected the sink. A studio
    // ended meanwhile stays whole until Invoke's frame unwinds.
    CCorvixMavrenDlg* const dialog = m_dialog;
    if (!dialog) return S_OK;
    if (!IsAllowedSkypeSender(dialog->m_settings.m_skypeChatSenders, senderName)) {
        LogPrintf(L"Skype: chat command from \"%s\" refused: not an allowed sender",
                  EscapeControlChars(senderName));
        return S_FALSE;
    }
    CString reply;
    dialog->HandleSkypeChatCommand(text, reply);
    return S_OK;
}
