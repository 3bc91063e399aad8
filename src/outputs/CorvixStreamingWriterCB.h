// CCorvixStreamingWriterCB: what the writer of a file output (RTMP, FLV and
// other containers) reports, turned into page notifications and automation
// events through the main window's event queue. The writer may keep the callback
// after the output stopped or the main window ended: Detach makes every later
// report a no-op.
#pragma once

#include "interfaces/GraphNodes.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CAppEventQueue;

class CCorvixStreamingWriterCB final : public IKRMultiWriterCB, public CUnknown {
public:
    static HRESULT CreateInstance(const CString& outputName, CAppEventQueue* queue,
                                  ComPtr<CCorvixStreamingWriterCB>& object);

    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Clears the pointer to the main window's queue; a report that is running
    // finishes first.
    void Detach();

    STDMETHODIMP Unused3() override { return 0; }
    STDMETHODIMP Unused4(DWORD, HRESULT second) override { return second; }
    STDMETHODIMP Unused5(DWORD, HRESULT second) override { return second; }
    STDMETHODIMP Unused6() override { return 0; }
    STDMETHODIMP Unused7() override { return 0; }
    STDMETHODIMP OnCommandReceived(const wchar_t* connection, const wchar_t* command) override;
    STDMETHODIMP OnStatus(const wchar_t* detail, const wchar_t* category, const wchar_t* event,
                          const wchar_t* value) override;
    STDMETHODIMP OnNewFile(const wchar_t* fileInfo, DWORD flags, ULONGLONG duration) override;
    STDMETHODIMP OnDiskWriteFailure(DWORD code) override;

private:
    CCorvixStreamingWriterCB(const CString& outputName, CAppEventQueue* queue)
        : CUnknown(L"writer callback", nullptr), m_outputName(outputName), m_queue(queue)
    {
    }

    const CString m_outputName;
    CriticalSection m_lock;  // held by every report and by Detach
    CAppEventQueue* m_queue;
};
