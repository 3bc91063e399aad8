// CCorvixMavrenCamFormat: the virtual-camera pipe server of the main window.
// Virtual-camera clients connect to it to learn the channel and its formats.
#pragma once

#include "core/KRPipesServer.h"
#include "platform/Handles.h"

class CCorvixMavrenDlg;

class CCorvixMavrenCamFormat : public CKRPipesServer {
public:
    explicit CCorvixMavrenCamFormat(CCorvixMavrenDlg* owner) : m_owner(owner) {}
    // Takes the server mutex of the instance name and accepts clients on its pipe.
    HRESULT StartServer(const wchar_t* instanceName);

    CCorvixMavrenDlg* const m_owner;
    CString m_instanceName;
    UniqueHandle m_serverMutex;
};
