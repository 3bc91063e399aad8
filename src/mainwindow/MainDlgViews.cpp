// The main window's views, the resolver of its local pages and the item it
// hands to automation clients.
#include <windows.h>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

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
    if (index < 0 || static_cast<size_t>(index) >= m_views.size()) return 0;
    CCorvixMavrenView* found = m_views[index].Get();
    if (!found || !found->m_created) return 0;
    found->AddRef();
    *view = found;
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
    ScopedLock hold(m_htmlLock);
    windowParams.Empty();
    CString lowerKey = key ? CString(key) : CString();
    lowerKey.MakeLower();

    CString location = defaultPage ? CString(defaultPage) : CString();
    bool registeredAddress = false;
    if (key) {
        if (auto stored = m_htmlPages.find(lowerKey); stored != m_htmlPages.end()) {
            location = stored->second;
            if (IsInlineHtml(location)) {
                // The page's own resource address, which the browser asks the program for.
                location.Format(L"html:%s", key);
                if (auto url = m_htmlUrls.find(lowerKey); url != m_htmlUrls.end() && !url->second.IsEmpty()) {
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
            if (auto url = key ? m_htmlUrls.find(lowerKey) : m_htmlUrls.end(); url != m_htmlUrls.end())
                base = url->second;
            else if (defaultBaseUrl)
                base = defaultBaseUrl;
            baseUrl = HasSchemeOrDrive(base) || IsNetworkPath(base) ? base : UnderFolder(folder, base);
        }
    } else if (!location.IsEmpty()) {
        page = UnderFolder(folder, location);
    }

    if (key)
        if (auto params = m_htmlParams.find(lowerKey); params != m_htmlParams.end()) windowParams = params->second;
}

int CCorvixMavrenDlg::QueueItemUiEvent(CVideoItem* item)
{
    m_appEvents.QueueVideoItem(static_cast<IUnknown*>(item));
    return 0;
}
