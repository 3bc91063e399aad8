#include "html/AsyncDownloaderCB.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/Base64Codec.h"
#include "html/ScriptCall.h"
#include "platform/HResult.h"

namespace {

constexpr wchar_t kWebContentUserAgent[] = L"Corvix/Tessaly";
constexpr DWORD kWebContentBufferSize = 0x4000;

} // namespace

HRESULT FormatDataAnswer(int32_t id, const BYTE* bytes, size_t count, CString& script)
{
    return ComBoundary([&] {
        if (!bytes) count = 0;
        script.Format(L"OnAsyncCallback(%d, \"", int(id));
        std::wstring& text = script.Str();
        size_t at = text.size();
        text.resize(at + CBase64Codec::GetEncodedLength(count) + 3);
        // Encoded a slice at a time straight into the text (Base64 is ASCII).
        constexpr size_t kSlice = 3 * 1024;
        const CBase64Codec codec;
        char encoded[kSlice / 3 * 4];
        for (size_t done = 0; done < count; done += kSlice) {
            size_t length = sizeof(encoded);
            RETURN_IF_FAILED(codec.EncodeBlock(bytes + done, std::min(kSlice, count - done), encoded, &length));
            at = size_t(std::copy(encoded, encoded + length, text.begin() + ptrdiff_t(at)) - text.begin());
        }
        text.replace(at, 3, L"\");");
        return S_OK;
    });
}

HRESULT CAsyncDownloaderCB::Create(ComPtr<CAsyncDownloaderCB>& place)
{
    place.Reset();
    CAsyncDownloaderCB* created = new (std::nothrow) CAsyncDownloaderCB;
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}

HRESULT CAsyncDownloaderCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(IAsyncDownloaderCB)) return GetInterface(static_cast<IAsyncDownloaderCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CAsyncDownloaderCB::SetTarget(ICefBrowser* browser, int32_t id, BSTR frameName, CCorvixScriptDllCtx* page)
{
    return ComBoundary([&] {
        BStr frame(frameName ? BStr(frameName, SysStringLen(frameName)) : BStr());
        ComPtr<ICefBrowser> previous(browser);
        ComPtr<CCorvixScriptDllCtx> previousPage(page);
        {
            ScopedLock lock(m_lock);
            std::swap(previous, m_browser);
            std::swap(previousPage, m_page);
            m_id = id;
            std::swap(m_frameName, frame);
        }
        return S_OK;  // the previous page is let go outside the lock
    });
}

HRESULT CAsyncDownloaderCB::RunInPage(const CString& script)
{
    ComPtr<ICefBrowser> browser;
    ComPtr<CCorvixScriptDllCtx> page;
    BStr frame;
    {
        ScopedLock lock(m_lock);
        browser = m_browser;
        page = m_page;
        frame = m_frameName;
    }
    RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, browser);
    // The page that asked went away: the page shown now hears nothing of it.
    if (page) return page->RunScriptOnTarget(script, frame.Get());
    return browser->ExecuteScriptInFrame(BStr(script), frame);
}

HRESULT CAsyncDownloaderCB::OnData(const BYTE* bytes, DWORD count)
{
    return ComBoundary([&] {
        int32_t id = 0;
        {
            ScopedLock lock(m_lock);
            RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, m_browser);
            id = m_id;
        }
        CString script;
        RETURN_IF_FAILED(FormatDataAnswer(id, bytes, count, script));
        return RunInPage(script);
    });
}

HRESULT CAsyncDownloaderCB::OnResult(HRESULT result)
{
    return ComBoundary([&] {
        int32_t id = 0;
        {
            ScopedLock lock(m_lock);
            id = m_id;
        }
        CString script;
        script.Format(L"OnAsyncCallback(%d, %d);", int(id), int(result));
        return RunInPage(script);
    });
}

HRESULT StartWebContentDownload(const wchar_t* address, ICefBrowser* page, BSTR frame, CriticalSection& lock,
                                std::vector<ComPtr<CAsyncDownloaderUnk>>& downloads, int32_t& id,
                                const wchar_t* onlyOrigin, CCorvixScriptDllCtx* pageContext)
{
    ComPtr<CAsyncDownloaderUnk> holder;
    ComPtr<CAsyncDownloaderCB> answer;
    RETURN_IF_FAILED(CAsyncDownloaderUnk::Create(holder));
    RETURN_IF_FAILED(CAsyncDownloaderCB::Create(answer));
    const int32_t callId = NextAsyncCallId();
    RETURN_IF_FAILED(answer->SetTarget(page, callId, frame, pageContext));
    if (onlyOrigin) holder->m_downloader.m_onlyOrigin = onlyOrigin;
    RETURN_IF_FAILED(holder->m_downloader.Start(address, answer.Get(), kWebContentUserAgent, 0, kWebContentBufferSize));
    {
        ScopedLock hold(lock);
        std::erase_if(downloads,
                      [](const ComPtr<CAsyncDownloaderUnk>& running) { return !running->m_downloader.IsRunning(); });
        downloads.push_back(holder);
    }
    id = callId;
    return S_OK;
}

void EndWebContentDownloads(CriticalSection& lock, std::vector<ComPtr<CAsyncDownloaderUnk>>& downloads)
{
    std::vector<ComPtr<CAsyncDownloaderUnk>> ending;
    {
        ScopedLock hold(lock);
        ending.swap(downloads);
    }
    ending.clear();
}
