// CCorvixPreloadedSourceId: names one preloaded device or scene-file source of a
// main window; its entry holds it for as long as the entry lives.
#pragma once

#include "platform/String.h"
#include "platform/Unknown.h"

class CCorvixMavrenDlg;

class CCorvixPreloadedSourceId : public CUnknown {
public:
    CCorvixPreloadedSourceId(const CString& id, CCorvixMavrenDlg* owner)
        : CUnknown(L"preloaded source id", nullptr), m_id(id), m_owner(owner)
    {
    }

    const CString m_id;
    CCorvixMavrenDlg* const m_owner;
};
