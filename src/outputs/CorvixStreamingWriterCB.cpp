#include "outputs/CorvixStreamingWriterCB.h"

#include "core/StringHelpers.h"
#include "mainwindow/AppEventQueue.h"
#include "platform/HResult.h"

HRESULT CCorvixStreamingWriterCB::CreateInstance(const CString& outputName, CAppEventQueue* queue,
                                                 ComPtr<CCorvixStreamingWriterCB>& object)
{
    return ComBoundary([&] {
        object.Attach(new CCorvixStreamingWriterCB(outputName, queue));
        object->NonDelegatingAddRef();
        return S_OK;
    });
}

STDMETHODIMP CCorvixStreamingWriterCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(IKRMultiWriterCB)) return GetInterface(static_cast<IKRMultiWriterCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CCorvixStreamingWriterCB::Detach()
{
    ScopedLock lock(m_lock);
    m_queue = nullptr;
}

STDMETHODIMP CCorvixStreamingWriterCB::OnCommandReceived(const wchar_t* connection, const wchar_t* command)
{
    ScopedLock lock(m_lock);
    if (m_queue) m_queue->NotifyRTMPCmdRecv(m_outputName, connection, command);
    return S_OK;
}

STDMETHODIMP CCorvixStreamingWriterCB::OnStatus(const wchar_t* detail, const wchar_t* category, const wchar_t* event,
                                                const wchar_t* value)
{
    return ComBoundary([&] {
        ScopedLock lock(m_lock);
        if (!m_queue) return S_OK;
        const CString kind(category ? category : L""), what(event ? event : L"");
        if (kind == L"connection" && what == L"bandwidthusage")
            m_queue->NotifyBandwidthUsage(m_outputName, detail, value);
        if (kind == L"connection" && what == L"gopdrop")
            m_queue->FireAppOnEvent(FormatString(L"OnStrmGopFramesDrop:%s", m_outputName), detail, value);
        const CString name = detail ? FormatString(L"streaming:rtmp:%s:%s:%s", kind, m_outputName, detail)
                                    : FormatString(L"streaming:rtmp:%s:%s", kind, m_outputName);
        m_queue->FireAppOnEvent(name, event, value);
        return S_OK;
    });
}

STDMETHODIMP CCorvixStreamingWriterCB::OnNewFile(const wchar_t* fileInfo, DWORD flags, ULONGLONG duration)
{
    ScopedLock lock(m_lock);
    if (m_queue) m_queue->NotifyNewFile(fileInfo, int32_t((flags & 0x10001) | 2), duration, m_outputName);
    return S_OK;
}

STDMETHODIMP CCorvixStreamingWriterCB::OnDiskWriteFailure(DWORD code)
{
    return ComBoundary([&] {
        ScopedLock lock(m_lock);
        if (m_queue)
            m_queue->FireAppOnEvent(FormatString(L"streaming:rtmp:diskwritefailure:%s", m_outputName),
                                    FormatString(L"%u", unsigned(code)), nullptr);
        return S_OK;
    });
}
