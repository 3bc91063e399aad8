// CCorvixMavrenCamFormat: the virtual-camera pipe server of the main window.
// Virtual-camera clients connect to it to learn the channel and its formats.
#pragma once

#include "core/KRPipesServer.h"

class CCorvixMavrenDlg;

class CCorvixMavrenCamFormat : public CKRPipesServer {
public:
    explicit CCorvixMavrenCamFormat(CCorvixMavrenDlg* owner) : m_owner(owner) {}

    CCorvixMavrenDlg* const m_owner;
};
