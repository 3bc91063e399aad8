// Operations of the source queries that other code calls too.
#pragma once

#include <windows.h>

#include "interfaces/GraphBuilderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CVideoSource;

// The sync groups the source can join, as the document "objects" with one "sync"
// element per group.
HRESULT FormatJoinableSyncGroups(CVideoSource& source, CString& xml);

// Shows a node's settings pages: through the graph's isolation graph when it has
// one, else the graph's own. A device that cannot connect again restarts the
// graph and answers VFW_E_CANNOT_CONNECT, after which callers send "reconnect".
// The graph whose settings pages a device's dialogs show: the source's own, else
// the graph of the main window's preloaded object of that device; none for others.
ComPtr<IGraphBuilderEngine> DeviceDialogGraph(CVideoSource& source);
HRESULT IsolationGraphPropertyCall(IGraphBuilderEngine* graph, const wchar_t* nodeName, HWND owner, DWORD flags);
