// Small operations through which the rest of the program reaches the main
// window: its views by index or by host, the pages embedded browsers ask for,
// the shell page's host functions, the colours of the smaller dialogs and the
// keyboard hook.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/CorvixScriptDllCtx.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

std::atomic<HWND> CCorvixMavrenDlg::s_keyboardHookWindow{nullptr};

bool CCorvixMavrenDlg::GetViewRef(ComPtr<CCorvixMavrenView>& view, int index)
{
    if (index < 0 || size_t(index) >= m_views.size()) return false;
    CCorvixMavrenView* found = m_views[index].Get();
    if (!found || !found->m_created) return false;
    view = found;
    return true;
}

bool CCorvixMavrenDlg::GetViewByHost(ComPtr<CCorvixMavrenView>& view, int index, HWND host)
{
    ComPtr<CCorvixMavrenView> found;
    if (!host || !GetViewRef(found, index)) return false;
    if (host != (found->m_host ? found->m_host : found->m_window)) return false;
    view = found;
    return true;
}

HWND CCorvixMavrenDlg::GetViewTarget(CCorvixMavrenDlg* dialog, int index, HWND window)
{
    if (!dialog) return window;
    const int count = int(dialog->m_views.size());
    CCorvixMavrenView* view = index >= 1 && index < count ? dialog->m_views[index].Get() : nullptr;
    if (!window) window = view ? view->m_window : dialog->m_hWnd;
    if (!dialog->m_embeddedHost) return window;
    return view ? view->m_window : dialog->m_embeddedHost;
}

bool CCorvixMavrenDlg::DetachView(int index, HWND host)
{
    ComPtr<CCorvixMavrenView> view;
    if (!host || !GetViewRef(view, index) || view->m_host != host) return false;
    view->m_host = nullptr;
    if (view->m_window) {
        ::SetParent(view->m_window, ViewHolder(*view));
        ::SetWindowRgn(view->m_window, nullptr, TRUE);
    }
    UpdateViewWindowRect(*view);
    return true;
}

void CCorvixMavrenDlg::ResetViews(CCorvixMavrenDlg* dialog)
{
    ComPtr<CVideoPlaceConfig> blank;
    if (!dialog || FAILED(dialog->m_scenes.CreateBlankScene(blank))) return;
    for (int index = 0; index < int(dialog->m_views.size()); ++index) {
        ComPtr<CCorvixMavrenView> view;
        if (!dialog->GetViewRef(view, index)) continue;
        view->m_currentScene = blank;
        view->m_selection.clear();
        view->m_sceneHolder.Reset();
        if (view->m_props.m_sourceList) ::SendMessageW(view->m_props.m_sourceList, LVM_DELETEALLITEMS, 0, 0);
    }
}

HRESULT CCorvixMavrenDlg::GetSourceHtmlResource(BSTR address, BSTR* mimeType, BSTR* content)
{
    RETURN_HR_IF(E_POINTER, !address || !mimeType || !content);
    return ComBoundary([&] {
        CString mime, text;
        RETURN_IF_FAILED(GetDialogHtmlResource(address, mime, text));
        BStr mimeCopy(mime), textCopy(text);
        *mimeType = mimeCopy.Detach();
        *content = textCopy.Detach();
        return S_OK;
    });
}

HRESULT CCorvixMavrenDlg::GetDialogHtmlResource(const wchar_t* address, CString& mimeType, CString& content)
{
    RETURN_HR_IF_NULL(E_POINTER, address);
    CString found;
    if (StringStartsWith(address, L"html:")) {
        // A browser's thread asks: the page is a read of the settings' pages,
        // with none of the control surface's state (its refusal words) touched.
        RETURN_IF_FAILED(ReadHtmlPage(address, found));
    } else {
        FindInlineHtmlForUrl(found, address);
        if (found.IsEmpty()) return E_FAIL;
    }
    mimeType = L"text/html";
    content = found;
    return S_OK;
}

HRESULT CCorvixMavrenDlg::CallHostFunc(BSTR function, BSTR* parameters, UINT count, ICorvixScriptDllContext* callback)
{
    ComPtr<ICorvixHostContext> host;
    {
        ScopedLock lock(m_plugins.hostLock);
        host = m_plugins.hostContext;
    }
    if (!host) return E_UNEXPECTED;
    // The call runs outside the lock: it may take long, and may come back here.
    if (IsOwnerThread()) return host->Call(function, parameters, count, callback);
    // A page's call on its browser's thread: the host context, a client's among
    // them, is reached on the thread that handed it over. The page has its id at
    // once; the answer reaches it through the callback, and a call that fails
    // there as queued page work does: "OnAsyncCallback(id, null);".
    RETURN_HR_IF_NULL(E_POINTER, function);
    std::vector<BStr> texts;
    for (UINT index = 0; index < count; ++index)
        texts.emplace_back(parameters[index], parameters[index] ? SysStringLen(parameters[index]) : 0);
    const ComPtr<ICorvixScriptDllContext> answer(callback);
    return RunOnOwnerThread([host, name = BStr(function), texts = std::move(texts), answer] {
        std::vector<BSTR> raw;
        for (const BStr& text : texts) raw.push_back(text.Get());
        const HRESULT hr = host->Call(name.Get(), raw.data(), UINT(raw.size()), answer.Get());
        ComPtr<ICorvixScriptDllCtxCBInternal> page;
        if (FAILED(hr) && answer && SUCCEEDED(answer.As(page))) page->AnswerFailure();
        return hr;
    });
}

void CCorvixMavrenDlg::SetHostContext(ICorvixHostContext* context)
{
    ComPtr<ICorvixHostContext> previous(context);
    {
        ScopedLock lock(m_plugins.hostLock);
        m_plugins.hostContext.Swap(previous);
    }
}

HBRUSH CCorvixMavrenDlg::SkinCtlColor(HBRUSH defaultBrush, HDC dc, HWND, UINT kind)
{
    constexpr int kBackground = 0, kText = 1;  // of m_skinColors; the brush is m_skinBrushes[0]
    if (kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN && kind != CTLCOLOR_DLG) return defaultBrush;
    UniqueGdiObject& brush = m_skinBrushes[0];
    if (!brush) brush.Reset(::CreateSolidBrush(m_skinColors[kBackground]));
    if (kind == CTLCOLOR_STATIC) {
        ::SetTextColor(dc, m_skinColors[kText]);
        ::SetBkColor(dc, m_skinColors[kBackground]);
    }
    return static_cast<HBRUSH>(brush.Get());
}

LRESULT CALLBACK CCorvixMavrenDlg::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    const HWND window = s_keyboardHookWindow.load();
    if (code == HC_ACTION && window) ::PostMessageW(window, kKeyboardHookMessage, wParam, lParam);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
