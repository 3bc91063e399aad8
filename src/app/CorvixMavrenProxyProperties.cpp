// The automation object's properties and commands, and its main window: the
// start-up options it keeps itself, window visibility, the "winapi:" commands,
// and everything else forwarded to the main window at full access.
#include <cwchar>

#include "app/ContainerDlg.h"
#include "app/CorvixMavrenHostContextProxy.h"
#include "app/CorvixMavrenProxy.h"
#include "app/CorvixMavrenVideoItem.h"
#include "core/Log.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {

// The options the object answers itself; none of them can change once the main
// window exists.
struct OwnName {
    const wchar_t* name;
    CString CCorvixMavrenProxy::*text;   // a text option, or
    int32_t CCorvixMavrenProxy::*flag;   // a flag option ("1" or "0")
};

const OwnName kOwnNames[] = {
    {L"registrykey", &CCorvixMavrenProxy::m_registryKey, nullptr},
    {L"uicolors", &CCorvixMavrenProxy::m_uiColors, nullptr},
    {L"vcamchannel", &CCorvixMavrenProxy::m_vcamChannel, nullptr},
    {L"enablere3", nullptr, &CCorvixMavrenProxy::m_enableRe3},
    {L"enableevr", nullptr, &CCorvixMavrenProxy::m_enableEvr},
    {L"enableevrhwcap", nullptr, &CCorvixMavrenProxy::m_enableEvrHwCap},
    {L"enabledx11r", nullptr, &CCorvixMavrenProxy::m_enableDx11r},
    {L"enabledx11rs", nullptr, &CCorvixMavrenProxy::m_enableDx11rs},
    {L"enablecopyf", nullptr, &CCorvixMavrenProxy::m_enableCopyF},
    {L"enablew8scmipmaps", nullptr, &CCorvixMavrenProxy::m_enableW8ScMipmaps},
    {L"enablemf", nullptr, &CCorvixMavrenProxy::m_enableMf},
    {L"enableme", nullptr, &CCorvixMavrenProxy::m_enableMe},
    {L"enablehtmlprop", nullptr, &CCorvixMavrenProxy::m_enableHtmlProp},
    {L"enablehtmlpanel", nullptr, &CCorvixMavrenProxy::m_enableHtmlPanel},
};

const OwnName* FindOwnName(const CString& lower)
{
    for (const OwnName& row : kOwnNames)
        if (lower == row.name) return &row;
    return nullptr;
}

CString Lowered(const wchar_t* text)
{
    CString lower(text);
    lower.MakeLower();
    return lower;
}

// "visible" (view 0) or "visible:" n; false for any other name.
bool ParseVisibleName(const CString& lower, int& view)
{
    if (lower == L"visible") {
        view = 0;
        return true;
    }
    if (lower.Left(8) != L"visible:") return false;
    view = _wtoi(lower.GetString() + 8);
    return true;
}

bool StartsWith(const CString& text, const wchar_t* prefix)
{
    return wcsncmp(text.GetString(), prefix, wcslen(prefix)) == 0;
}

// "handle, a, b" of a "winapi:" command: the handle before the first comma (at
// least one character), then one number, or two when 'numbers' is 2.
bool ParseWindowArguments(const wchar_t* args, HWND& window, int& first, int& second, int numbers)
{
    const wchar_t* comma = args ? wcschr(args, L',') : nullptr;
    if (!comma || comma == args) return false;
    window = reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoi64(args, nullptr, 10)));
    const wchar_t* rest = comma + 1;
    if (numbers == 1) return true;  // the caller reads the parent handle
    const wchar_t* secondComma = wcschr(rest, L',');
    if (!secondComma) return false;
    first = _wtoi(rest);
    second = _wtoi(secondComma + 1);
    return true;
}

ComPtr<ICorvixScriptDllPropertyBag>& StartupBag()
{
    static ComPtr<ICorvixScriptDllPropertyBag> bag;
    return bag;
}

} // namespace

void CCorvixMavrenProxy::SetStartupPropertyBag(ICorvixScriptDllPropertyBag* bag)
{
    StartupBag() = bag;
}

ComPtr<ICorvixScriptDllPropertyBag> CCorvixMavrenProxy::StartupPropertyBag()
{
    return StartupBag();
}

uint32_t CCorvixMavrenProxy::StartupFlags() const
{
    uint32_t flags = 0;
    if (m_enableRe3) flags |= CCorvixMavrenDlg::kFlagRenderEngine3;
    if (m_enableEvr) flags |= CCorvixMavrenDlg::kFlagEvr;
    if (!m_enableCopyF) flags |= CCorvixMavrenDlg::kFlagNoCopyFilter;
    if (m_enableW8ScMipmaps) flags |= CCorvixMavrenDlg::kFlagW8MipMaps;
    if (m_enableMf) flags |= CCorvixMavrenDlg::kFlagMediaFoundation;
    if (m_enableHtmlProp) flags |= CCorvixMavrenDlg::kFlagHtmlProperties;
    if (m_registryKey == L"-") flags |= CCorvixMavrenDlg::kFlagNoRegistry;
    if (m_enableHtmlPanel) flags |= CCorvixMavrenDlg::kFlagHtmlPanel;
    if (m_enableMe) flags |= CCorvixMavrenDlg::kFlagMediaEngine;
    if (m_enableEvrHwCap) flags |= CCorvixMavrenDlg::kFlagEvrHwCapture;
    if (m_enableDx11r) flags |= CCorvixMavrenDlg::kFlagDx11Renderer;
    if (m_enableDx11rs) flags |= CCorvixMavrenDlg::kFlagDx11Scaler;
    return flags;
}

HRESULT CCorvixMavrenProxy::ViewWindow(int index, HWND& window) const
{
    window = nullptr;
    const std::vector<ComPtr<CCorvixMavrenView>>& views = m_mainWindow->m_views;
    if (index < 0 || size_t(index) >= views.size()) return E_INVALIDARG;
    if (index == 0) window = m_mainWindow->m_hWnd;
    else if (views[size_t(index)]) window = views[size_t(index)]->m_window;
    return S_OK;
}

HRESULT CCorvixMavrenProxy::OnGetProperty(BSTR name, BSTR* value)
{
    // The words of an earlier read are not this one's, which may never reach the studio.
    if (m_mainWindow) m_mainWindow->m_readRefusal.Empty();
    RETURN_HR_IF_NULL(E_POINTER, name);
    RETURN_HR_IF_NULL(E_POINTER, value);
    return ComBoundary([&] {
        const CString lower = Lowered(name);
        int view = 0;
        if (ParseVisibleName(lower, view)) {
            bool visible = false;
            if (m_mainWindow) {
                HWND window = nullptr;
                RETURN_IF_FAILED(ViewWindow(view, window));
                // The window's own state: its hidden container does not count.
                visible = window && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE);
            }
            *value = ::SysAllocString(visible ? L"1" : L"0");
            return *value ? S_OK : E_OUTOFMEMORY;
        }
        if (const OwnName* own = FindOwnName(lower)) {
            CString text;
            if (own->text) text = this->*own->text;
            else text.Format(L"%d", this->*own->flag);
            *value = text.AllocSysString();
            return S_OK;
        }
        if (StartsWith(lower, L"handle:")) RETURN_IF_FAILED(EnsureMainWindow());
        if (!m_mainWindow) return CCorvixMavrenDlg::ServesProperty(name) ? E_UNEXPECTED : E_NOTIMPL;
        return m_mainWindow->GetProperty(name, value, CCorvixMavrenDlg::kFullAccess);
    });
}

HRESULT CCorvixMavrenProxy::OnPutProperty(BSTR name, BSTR value)
{
    // The words of an earlier write are not this one's, which may never reach the studio.
    if (m_mainWindow) m_mainWindow->m_writeRefusal.Empty();
    RETURN_HR_IF_NULL(E_POINTER, name);
    const wchar_t* text = value ? value : L"";
    return ComBoundary([&] {
        const CString lower = Lowered(name);
        int view = 0;
        if (ParseVisibleName(lower, view)) {
            RETURN_IF_FAILED(EnsureMainWindow());
            HWND window = nullptr;
            RETURN_IF_FAILED(ViewWindow(view, window));
            if (window) ::ShowWindow(window, _wtoi(text) != 0 ? SW_SHOW : SW_HIDE);
            return S_OK;
        }
        if (const OwnName* own = FindOwnName(lower)) {
            if (m_mainWindow) return E_UNEXPECTED;
            if (own->text) this->*own->text = text;
            else this->*own->flag = _wtoi(text) != 0;
            return S_OK;
        }
        if (m_mainWindow) return m_mainWindow->SetProperty(name, text, CCorvixMavrenDlg::kFullAccess);
        // A name the window would refuse is refused now, not kept to fail unseen.
        if (!CCorvixMavrenDlg::ServesProperty(name)) return E_NOTIMPL;
        m_pendingProperties.emplace_back(BStr(name), BStr(text));
        return S_FALSE;
    });
}

HRESULT CCorvixMavrenProxy::Answer(HRESULT hr, const AutomationCall& call) const
{
    if (SUCCEEDED(hr)) return hr;
    const wchar_t* reason = nullptr;
    if (hr == E_UNEXPECTED) {
        const bool videoItem = wcscmp(call.member, L"VideoItem") == 0 ||
                               (call.name && _wcsicmp(call.name, L"videoitem") == 0);
        if (call.kind == AutomationCall::kWrite && call.name && FindOwnName(Lowered(call.name)))
            reason = L"a start-up option: it is set before Property(\"visible\"), and fixed after";
        else if (!m_mainWindow && call.kind != AutomationCall::kWrite)
            reason = L"the studio is not made yet: set Property(\"visible\") first (\"1\" shows its window, "
                     L"\"0\" keeps it hidden)";
        else if (videoItem && !m_videoItem)
            reason = L"no current item yet: CallFunc \"startedititem\" chooses one, and it arrives shortly after "
                     L"the call";
    }
    // A command or write the studio refused says why in the words its window would show.
    if (!reason && call.kind == AutomationCall::kCommand) reason = CommandRefusal();
    if (!reason && call.kind == AutomationCall::kWrite) reason = WriteRefusal();
    if (!reason && call.kind == AutomationCall::kRead) reason = ReadRefusal();
    return ReportAutomationFailure(hr, IID_ICorvixMavren, call, reason);
}

const wchar_t* CCorvixMavrenProxy::ReadRefusal() const
{
    return m_mainWindow && !m_mainWindow->m_readRefusal.IsEmpty() ? m_mainWindow->m_readRefusal.GetString() : nullptr;
}

const wchar_t* CCorvixMavrenProxy::CommandRefusal() const
{
    return m_mainWindow && !m_mainWindow->m_commandRefusal.IsEmpty() ? m_mainWindow->m_commandRefusal.GetString()
                                                                      : nullptr;
}

const wchar_t* CCorvixMavrenProxy::WriteRefusal() const
{
    return m_mainWindow && !m_mainWindow->m_writeRefusal.IsEmpty() ? m_mainWindow->m_writeRefusal.GetString()
                                                                    : nullptr;
}

HRESULT CCorvixMavrenProxy::OnCallFunc(BSTR func, BSTR args)
{
    RETURN_HR_IF_NULL(E_POINTER, func);
    // The words of an earlier command are not this one's, which may never reach the studio.
    if (m_mainWindow) m_mainWindow->m_commandRefusal.Empty();
    return ComBoundary([&] {
        const CString lower = Lowered(func);
        HWND window = nullptr;
        int first = 0, second = 0;
        if (lower == L"winapi:setparent") {
            if (!ParseWindowArguments(args, window, first, second, 1)) return E_INVALIDARG;
            const wchar_t* parent = wcschr(args, L',') + 1;
            ::SetParent(window, reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoi64(parent, nullptr, 10))));
            return S_OK;
        }
        if (lower == L"winapi:setpos") {
            if (!ParseWindowArguments(args, window, first, second, 2)) return E_INVALIDARG;
            ::SetWindowPos(window, nullptr, first, second, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return S_OK;
        }
        if (lower == L"winapi:setsize") {
            if (!ParseWindowArguments(args, window, first, second, 2)) return E_INVALIDARG;
            ::SetWindowPos(window, nullptr, 0, 0, first, second, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return S_OK;
        }
        if (!m_mainWindow) return CCorvixMavrenDlg::ServesCommand(func) ? E_UNEXPECTED : E_NOTIMPL;
        return m_mainWindow->Call(func, args, CCorvixMavrenDlg::kFullAccess);
    });
}

HRESULT CCorvixMavrenProxy::InstallHostContext()
{
    if (!m_hostContext) {
        m_mainWindow->SetHostContext(nullptr);
        return S_OK;
    }
    ComPtr<CCorvixMavrenHostContextProxy> proxy;
    RETURN_IF_FAILED(CCorvixMavrenHostContextProxy::CreateInstance(proxy));
    proxy->SetTarget(m_hostContext.Get());
    m_mainWindow->SetHostContext(proxy.Get());
    return S_OK;
}

HRESULT CCorvixMavrenProxy::EnsureMainWindow()
{
    if (m_mainWindow) return S_OK;
    using Moment = EarlyWriteMoment;
    return ComBoundary([&] {
        // The log the client asked for hears start-up from its first notice.
        ApplyPendingProperties(Moment::kBeforeWindow);
        m_container.reset();
        auto container = std::make_unique<CContainerDlg>();
        if (!container->Create(CContainerDlg::kTemplateId)) return E_FAIL;
        m_container = std::move(container);

        const wchar_t* registryKey = m_registryKey.IsEmpty() || m_registryKey == L"-" ? nullptr : m_registryKey.GetString();
        const wchar_t* channel = m_vcamChannel.IsEmpty() ? nullptr : m_vcamChannel.GetString();
        HRESULT result = S_OK;
        // The plug-ins of the window's lists never get a null bag: start-up's own,
        // or the one in memory that a start by COM makes.
        const ComPtr<ICorvixScriptDllPropertyBag> bag = StartupPropertyBag();
        auto window = std::make_unique<CCorvixMavrenDlg>(nullptr, registryKey, StartupFlags(), channel, &result,
                                                         bag.Get());
        if (FAILED(result)) return result;

        window->m_automationOwner = static_cast<ICorvixMavren*>(this);
        window->m_createdForAutomation = 1;
        window->m_appEvents.SetConsumer(this);
        window->LoadMainDialogSkin(m_uiColors);
        window->m_audioCaptureProxy = m_audioCaptureProxy;
        window->m_audioRenderProxy = m_audioRenderProxy;
        m_mainWindow = std::move(window);
        // A client's studio holds its pages to the user's black lists too, and
        // the client's own kept writes from the first one on.
        m_mainWindow->ApplyBlackListSettings();
        // Before start-up, which reads them as it makes the window and loads the show.
        ApplyPendingProperties(Moment::kWindowMade);
        HRESULT hr = InstallHostContext();
        if (SUCCEEDED(hr) && (!m_mainWindow->Create(CCorvixMavrenDlg::kTemplateId, m_container.get()) ||
                              FAILED(m_mainWindow->m_startup.result)))
            hr = E_FAIL;
        if (FAILED(hr)) {
            // Nothing half made stays: a later request starts over.
            DestroyMainWindow();
            m_container.reset();
            return hr;
        }
        m_mainWindow->ShowWindow(SW_HIDE);
        // The show start-up loaded would have replaced them.
        ApplyPendingProperties(Moment::kShowLoaded);
        return S_OK;
    });
}

void CCorvixMavrenProxy::ApplyPendingProperties(EarlyWriteMoment moment)
{
    // Taken off the list first: a write may call out, and the client may write again meanwhile.
    std::vector<std::pair<BStr, BStr>> due;
    for (auto pending = m_pendingProperties.begin(); pending != m_pendingProperties.end();) {
        if (CCorvixMavrenDlg::MomentOfEarlyWrite(pending->first) != moment) {
            ++pending;
            continue;
        }
        due.push_back(std::move(*pending));
        pending = m_pendingProperties.erase(pending);
    }
    for (const auto& [name, text] : due) {
        const wchar_t* value = text ? text.Get() : L"";
        HRESULT hr = E_UNEXPECTED;
        if (moment == EarlyWriteMoment::kBeforeWindow)
            hr = CCorvixMavrenDlg::SetProcessProperty(name, value);
        else if (m_mainWindow)
            hr = m_mainWindow->SetProperty(name, value, CCorvixMavrenDlg::kFullAccess);
        // The write answered S_FALSE long ago: the log is where its failure can still be read.
        if (FAILED(hr)) {
            const AutomationCall call{AutomationCall::kWrite, L"Property", name.Get(), value};
            LogPrintf(L"A write kept until the studio was made failed: %s",
                      DescribeAutomationFailure(hr, call, WriteRefusal()).GetString());
        }
    }
}

void CCorvixMavrenProxy::DestroyMainWindow()
{
    if (!m_mainWindow) return;
    m_mainWindow->StopStream(nullptr);
    // The item objects point back at the window's items, whose sources walk the
    // window's scenes as they go: a pending change is told and every item let go
    // of while the window is whole (after the last events, which may ask for
    // items). A client's object answers as after "remove".
    m_videoItem.Reset();
    m_chosenVideoItem.Reset();
    CCorvixMavrenVideoItem::DetachAll(m_mainWindow.get());
    m_mainWindow->OnPresentationModified();
    // The window may be this object's last release's way in (a client let go in
    // an event the window fired): it fires nothing more, and is deleted once its
    // handlers have returned.
    m_mainWindow->m_appEvents.SetConsumer(nullptr);
    if (m_mainWindow->m_hWnd) m_mainWindow->DestroyWindow();
    // The client has let go: its show is kept now, not when the window is deleted.
    m_mainWindow->KeepShowAsItEnds();
    m_mainWindow.release()->DeleteWhenUnwound();
}
