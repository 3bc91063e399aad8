// The page's downloads: tracked by id, redirected into the folder the page set
// (when it enabled that), reported to the page and canceled on its request.
#include <nlohmann/json.hpp>

#include "core/StringHelpers.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"

namespace {

template <class Value, class Read> void AddMember(nlohmann::json& json, const char* name, Read read)
{
    Value value{};
    if (SUCCEEDED(read(&value))) json[name] = value;
}

void AddText(nlohmann::json& json, const char* name, HRESULT (STDMETHODCALLTYPE ICefDownloadItem::*read)(BSTR*),
             ICefDownloadItem* download)
{
    BStr value;
    if (SUCCEEDED((download->*read)(value.Put()))) json[name] = ToUtf8(value.Get() ? value.Get() : L"");
}

} // namespace

bool DownloadTargetFileName(const CString& path, CString& name)
{
    name = path.Mid(path.ReverseFind(L'\\') + 1);
    name = name.Mid(name.ReverseFind(L'/') + 1);
    return !name.IsEmpty() && name != L"." && name != L".." && name.Find(L':') < 0;
}

HRESULT BuildDownloadInfoJson(CString& script, const wchar_t* name, ICefDownloadItem* download)
{
    RETURN_HR_IF_NULL(E_POINTER, download);
    return ComBoundary([&] {
        nlohmann::json json = nlohmann::json::object();
        auto flag = [&](const char* member, HRESULT (STDMETHODCALLTYPE ICefDownloadItem::*read)(LONG*)) {
            LONG value = 0;
            if (SUCCEEDED((download->*read)(&value))) json[member] = value ? 1 : 0;
        };
        flag("Valid", &ICefDownloadItem::IsValid);
        flag("InProgress", &ICefDownloadItem::IsInProgress);
        flag("Complete", &ICefDownloadItem::IsComplete);
        flag("Canceled", &ICefDownloadItem::IsCanceled);
        AddMember<LONGLONG>(json, "CurrentSpeed", [&](LONGLONG* v) { return download->GetCurrentSpeed(v); });
        AddMember<LONG>(json, "PercentComplete", [&](LONG* v) { return download->GetPercentComplete(v); });
        AddMember<LONGLONG>(json, "TotalBytes", [&](LONGLONG* v) { return download->GetTotalBytes(v); });
        AddMember<LONGLONG>(json, "ReceivedBytes", [&](LONGLONG* v) { return download->GetReceivedBytes(v); });
        AddMember<ULONGLONG>(json, "StartTime", [&](ULONGLONG* v) { return download->GetStartTime(v); });
        AddMember<ULONGLONG>(json, "EndTime", [&](ULONGLONG* v) { return download->GetEndTime(v); });
        AddMember<ULONG>(json, "Id", [&](ULONG* v) { return download->GetId(v); });
        AddText(json, "FullPath", &ICefDownloadItem::GetFullPath, download);
        AddText(json, "URL", &ICefDownloadItem::GetUrl, download);
        AddText(json, "SuggestedFileName", &ICefDownloadItem::GetSuggestedFileName, download);
        AddText(json, "ContentDisposition", &ICefDownloadItem::GetContentDisposition, download);
        AddText(json, "MimeType", &ICefDownloadItem::GetMimeType, download);
        const std::string text = json.dump();
        CString escaped;
        RETURN_IF_FAILED(EscapeJsString(escaped, FromUtf8(text.c_str(), int(text.size()))));
        script.Format(L"%s('%s');", name, escaped);
        return S_OK;
    });
}

void CVideoItemCefBrowserCB::RunDownloadScript(const wchar_t* name, ICefDownloadItem* download)
{
    const ComPtr<ICefBrowser> browser = GetBrowser();
    CString script;
    if (browser && SUCCEEDED(BuildDownloadInfoJson(script, name, download))) browser->ExecuteScript(BStr(script));
}

bool CVideoItemCefBrowserCB::CancelDownload(int32_t id)
{
    return m_downloads.Cancel(uint32_t(id));
}

void CVideoItemCefBrowserCB::SetDownloadDetails(const CString& folder, uint32_t mode, uint32_t enable)
{
    m_downloads.SetDetails(folder, mode, enable);
}

HRESULT CVideoItemCefBrowserCB::OnDownloadBegin(ICefDownloadItem* download, BSTR* targetPath, LONG* mode)
{
    RETURN_HR_IF_NULL(E_POINTER, download);
    ULONG id = 0;
    RETURN_IF_FAILED(download->GetId(&id));
    return ComBoundary([&] {
        CString path = targetPath && *targetPath ? CString(*targetPath) : CString();
        if (!m_downloads.Begin(id, path, mode)) return S_FALSE;
        if (targetPath && path != CString(*targetPath)) {
            BStr redirected(path);
            SysFreeString(*targetPath);
            *targetPath = redirected.Detach();
        }
        RunDownloadScript(L"OnDownloadBegin", download);
        return S_OK;
    });
}

HRESULT CVideoItemCefBrowserCB::OnDownloadUpdate(ICefDownloadItem* download, LONG, LONG)
{
    RETURN_HR_IF_NULL(E_POINTER, download);
    ULONG id = 0;
    RETURN_IF_FAILED(download->GetId(&id));
    return ComBoundary([&] {
        RunDownloadScript(L"OnDownloadUpdate", download);
        if (!m_downloads.Update(id, IsDownloadFinished(download))) return HRESULT(0);
        RunDownloadScript(L"OnDownloadCancel", download);
        return HRESULT(1);
    });
}
