#include "mainwindow/ShowKeyWriter.h"

#include <utility>

ShowKeyWriter::ShowKeyWriter() : m_handedEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

ShowKeyWriter::~ShowKeyWriter()
{
    Finish();
}

bool ShowKeyWriter::Start(WriteText write)
{
    if (ThreadExists()) return true;
    if (m_finished || !m_handedEvent) return false;
    m_write = std::move(write);
    return Create();
}

void ShowKeyWriter::Hand(std::shared_ptr<const ShowTextPieces> text)
{
    {
        ScopedLock hand(m_handLock);
        m_handed = std::move(text);
    }
    ::SetEvent(m_handedEvent.Get());
}

void ShowKeyWriter::Finish()
{
    m_finished = true;
    Stop();
}

DWORD ShowKeyWriter::ThreadProc()
{
    for (;;) {
        const HANDLE handles[] = {RequestEvent(), m_handedEvent.Get()};
        const DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        DWORD request = 0;
        if (CheckRequest(&request)) {
            // A text in hand is written before the thread ends: the window's
            // end writes only what is newer.
            if (request == kRequestExit) WriteHanded();
            Reply(0);
            if (request == kRequestExit) return 0;
            continue;
        }
        if (woken == WAIT_OBJECT_0 + 1) WriteHanded();
    }
}

void ShowKeyWriter::WriteHanded()
{
    ScopedLock write(m_writeLock);
    std::shared_ptr<const ShowTextPieces> text;
    {
        ScopedLock hand(m_handLock);
        text.swap(m_handed);
    }
    if (!text) return;
    CString joined;
    text->Join(joined);
    m_write(joined);
}
