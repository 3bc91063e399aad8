// CCorvixMavrenCamFormat: the virtual-camera pipe server of the main window.
// Virtual-camera clients connect to it to learn their channel and the media
// types on offer; each reports the type its application chose ("format") and
// whether it streams ("active"). The reports reach the main window as UI events.
#pragma once

#include <strmif.h>

#include <atomic>

#include "core/KRPipesServer.h"
#include "core/KeyValueNode.h"
#include "outputs/StreamingOutput.h"
#include "platform/Handles.h"

class CCorvixMavrenDlg;

// An uncompressed video type with a VIDEOINFOHEADER (88 bytes, in task memory,
// which the caller frees): E_OUTOFMEMORY when the block cannot be had.
HRESULT BuildVideoMediaType(AM_MEDIA_TYPE& type, int width, int height, const GUID& subtype, WORD bits,
                            REFERENCE_TIME frameTime);
// Bytes of one frame of the subtype and size.
ULONG VideoSampleSize(const GUID& subtype, int width, int height, WORD bits);
// The seven keys of a media type in the node, "format" as Base64.
bool WriteMediaType(CKeyValueNode& node, const AM_MEDIA_TYPE& type);
// Reads the seven keys back; the format block is in task memory (none for an
// empty one), which the caller frees. False, with no block, when a key is missing
// or the format does not decode.
bool ReadMediaType(CKeyValueNode& node, AM_MEDIA_TYPE& type);

class CCorvixMavrenCamFormat : public CKRPipesServer {
public:
    // A client's message body may be no longer than this.
    static constexpr uint64_t kMaxMessageBody = 64 * 1024;

    // Builds the media-type text; the server starts with StartServer.
    explicit CCorvixMavrenCamFormat(CCorvixMavrenDlg* owner);
    ~CCorvixMavrenCamFormat() override;
    // Takes the server mutex of the instance name and accepts clients on its pipe.
    HRESULT StartServer(const wchar_t* instanceName);
    ComPtr<CKRPipesConn> CreateConnection() override;

    const CString& MediaTypeText() const { return m_mediaTypes; }

    CCorvixMavrenDlg* const m_owner;
    CString m_instanceName;
    UniqueHandle m_serverMutex;

private:
    CString m_mediaTypes;  // "mtyp={format={...},...,defaultformat={...}}", never changed
};

// One client of the server, with its own I/O thread.
class CCorvixMavrenCamFormatConn : public CKRPipesConn {
public:
    CCorvixMavrenCamFormatConn(CCorvixMavrenDlg* owner, CCorvixMavrenCamFormat* server, const CString& clientName,
                               const CString& instanceName);
    // The client's output ends with it (kind 3).
    ~CCorvixMavrenCamFormatConn() override;

    // Sends the channel, then the media types.
    void OnConnected() override;
    HRESULT OnMessage(const wchar_t* command, const BYTE* payload, DWORD length) override;
    void OnDisconnected() override;

    const CString& ClientName() const { return m_clientName; }

private:
    HRESULT OnFormat(CKeyValueNode& node);
    // Posts an event of that kind for this client; its posting result.
    HRESULT Post(int kind, const CCorvixStreamingOutputSet* settings);
    DWORD ClientProcessId();

    CCorvixMavrenDlg* const m_owner;
    CCorvixMavrenCamFormat* const m_server;
    const CString m_clientName;
    const CString m_instanceName;
    std::atomic<int32_t> m_active{0};
};
