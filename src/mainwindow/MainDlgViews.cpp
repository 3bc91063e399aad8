// The main window's views (their hosts and frame statistics), the resolver of its
// local pages and the item it hands to automation clients.
#include <windows.h>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

// A drive letter or a URL scheme: the first ':' stands after the first character.
bool HasSchemeOrDrive(const CString& location)
{
    return location.Find(L':') > 0;
}

bool IsNetworkPath(const CString& location)
{
    return location.GetLength() >= 2 && location[0] == L'\\' && location[1] == L'\\';
}

bool IsInlineHtml(const CString& location)
{
    return !location.IsEmpty() && location[0] == L'<';
}

CString UnderFolder(const wchar_t* folder, const CString& name)
{
    CString path;
    path.Format(L"%s\\%s", folder ? CString(folder) : CCorvixMavrenDlg::GetProgramFolder(), name);
    return path;
}

// Where pages given as inline HTML resolve their relative links when no base
// address is configured for them.
constexpr wchar_t kLocalBaseUrl[] = L"http://127.0.0.1/";

} // namespace

int CCorvixMavrenDlg::GetViewByIndex(CCorvixMavrenView** view, int index)
{
    if (!view) return 0;
    *view = nullptr;
    ComPtr<CCorvixMavrenView> found;
    if (!GetViewRef(found, index)) return 0;
    *view = found.Detach();
    return 1;
}

CString CCorvixMavrenDlg::GetProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CString();
    CString folder(path);
    const int slash = folder.ReverseFind(L'\\');
    return slash < 0 ? CString() : folder.Left(slash);
}

CString CCorvixMavrenDlg::GetLocalPagesFolder() const
{
    return m_resPath.IsEmpty() ? GetProgramFolder() : m_resPath;
}

void CCorvixMavrenDlg::OpenHtmlWindow(CString& page, const wchar_t* key, const wchar_t* defaultPage,
                                      CString& baseUrl, CString& windowParams, const wchar_t* defaultBaseUrl,
                                      const wchar_t* folder)
{
    ScopedLock hold(m_pages.lock);
    windowParams.Empty();
    CString lowerKey = key ? CString(key) : CString();
    lowerKey.MakeLower();

    CString location = defaultPage ? CString(defaultPage) : CString();
    bool registeredAddress = false;
    if (key) {
        if (auto stored = m_pages.html.find(lowerKey); stored != m_pages.html.end()) {
            location = stored->second;
            if (IsInlineHtml(location)) {
                // The page's own resource address, which the browser asks the program for.
                location.Format(L"html:%s", key);
                if (auto url = m_pages.urls.find(lowerKey); url != m_pages.urls.end() && !url->second.IsEmpty()) {
                    location = url->second;
                    registeredAddress = true;
                }
            }
        }
    }

    if (IsInlineHtml(location) || HasSchemeOrDrive(location) || IsNetworkPath(location) || registeredAddress) {
        page = location;
        if (IsInlineHtml(location) && !registeredAddress) {
            CString base = kLocalBaseUrl;
            if (auto url = key ? m_pages.urls.find(lowerKey) : m_pages.urls.end(); url != m_pages.urls.end())
                base = url->second;
            else if (defaultBaseUrl)
                base = defaultBaseUrl;
            baseUrl = HasSchemeOrDrive(base) || IsNetworkPath(base) ? base : UnderFolder(folder, base);
        }
    } else if (!location.IsEmpty()) {
        page = UnderFolder(folder, location);
    }

    // The window parameters are looked up under the key as given: the control
    // surface stores keys in lower case, so only a lower-case key finds them.
    if (key)
        if (auto params = m_pages.params.find(CString(key)); params != m_pages.params.end()) windowParams = params->second;
}

int CCorvixMavrenDlg::QueueItemUiEvent(CVideoItem* item)
{
    m_appEvents.QueueVideoItem(static_cast<IUnknown*>(item));
    return 0;
}

HRESULT CCorvixMavrenDlg::ResetViewFrameStats(int viewIndex, int read)
{
    if (viewIndex < 0 || size_t(viewIndex) >= m_views.size() || !m_views[viewIndex]) return S_FALSE;
    const ComPtr<CCorvixMavrenView> view = m_views[viewIndex];
    const ComPtr<CVideoPlaceConfig> scene = view->m_currentScene;
    if (!scene) return E_FAIL;
    const BStr framesPath(L"stats\\frames");
    for (const ComPtr<CVideoItem>& item : scene->m_items) {
        CVideoSource* source = item->GetSource();
        if (!source) continue;
        source->SaveContentState();
        source->m_statsFramesRendered = 0;
        if (!read || !source->m_engineObject) continue;
        LONG frames = 0;
        if (SUCCEEDED(source->m_engineObject->GetIntParameter(framesPath, &frames))) source->m_statsFramesRendered = frames;
    }
    return S_OK;
}

void CCorvixMavrenDlg::FindInlineHtmlForUrl(CString& text, const wchar_t* url)
{
    if (!url || !*url) return;
    ScopedLock hold(m_pages.lock);
    for (const auto& [key, address] : m_pages.urls) {
        if (address != url) continue;
        const auto page = m_pages.html.find(key);
        if (page != m_pages.html.end() && IsInlineHtml(page->second)) text = page->second;
        return;
    }
}

void CCorvixMavrenDlg::FireEvent(const wchar_t* script, const wchar_t* name)
{
    m_appEventHandlers.FireEvent(script, name);
}

CControlHtmlDlg* CCorvixMavrenDlg::FirstViewPanelPage()
{
    CCorvixMavrenView* firstView = m_views.empty() ? nullptr : m_views[0].Get();
    return firstView && firstView->m_window && firstView->m_html.m_hWnd ? &firstView->m_html : nullptr;
}

bool CCorvixMavrenDlg::AttachView(int viewIndex, HWND host)
{
    if (!host || viewIndex < 0 || size_t(viewIndex) >= m_views.size()) return false;
    const ComPtr<CCorvixMavrenView> view = m_views[viewIndex];
    if (!view || !view->m_window) return false;
    if (view->m_host) return view->m_host == host;
    view->m_host = host;
    ::SetParent(view->m_window, host);
    UpdateViewWindowRect(*view);
    return true;
}

