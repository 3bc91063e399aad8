// The show's write to the settings key, off the window's thread. The window
// hands over a finished text in its pieces (nothing of the live scenes); the
// writer's thread joins the last one handed and writes it, so neither the
// joining of a large show nor a slow key stops the window.
// Whoever writes the show (this thread, or the window once the writer has
// finished, at its end) holds the write lock.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "core/AMThread2.h"
#include "mainwindow/ShowTextPieces.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"

class ShowKeyWriter : public CAMThread2 {
public:
    using WriteText = std::function<void(const CString& text)>;

    ShowKeyWriter();
    ~ShowKeyWriter() override;

    // Starts the thread once; 'write' runs on it, under the write lock. False
    // once finished: the caller writes itself.
    bool Start(WriteText write);
    // The text to write next; one handed before and not yet taken goes.
    void Hand(std::shared_ptr<const ShowTextPieces> text);
    // Ends the thread for good once the text in hand is written. The caller
    // holds no lock the writer takes.
    void Finish();
    CriticalSection& WriteLock() { return m_writeLock; }

private:
    DWORD ThreadProc() override;
    void WriteHanded();

    CriticalSection m_writeLock;  // taken before m_handLock
    CriticalSection m_handLock;
    std::shared_ptr<const ShowTextPieces> m_handed;
    UniqueHandle m_handedEvent;
    WriteText m_write;
    bool m_finished = false;  // the caller's thread
};
