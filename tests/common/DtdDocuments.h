// Documents that carry a DTD, each a way for XML from outside to make a parser
// read a local file or reach a network address, and the witnesses that show
// whether it did: secret files written for the test and a loopback listener
// that counts the connections it is offered.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/TestFiles.h"
#include "platform/String.h"

class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    unsigned short Port() const { return m_port; }
    int Connections() const { return m_connections; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

struct DtdDocument {
    const char* name;
    CString text;
};

class DtdDocuments {
public:
    // The beginning of every secret the documents could pull in.
    static constexpr char kSecret[] = "CORVIX-SECRET";

    DtdDocuments();

    // The hostile forms of one document: 'body' is the document after its DTD,
    // and "&e;" in it stands where the entity's value would show.
    std::vector<DtdDocument> Around(const CString& body) const;
    // Whether a text holds the secret.
    static bool Leaks(const CString& text);
    int Connections() const { return m_listener.Connections(); }

private:
    CString FileUrl(const wchar_t* name) const;

    ScratchFolder m_folder;
    LoopbackListener m_listener;
};
