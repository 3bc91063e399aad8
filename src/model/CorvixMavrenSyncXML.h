// The sync groups a source could join, as the document a page reads: a root
// "objects" holding one "sync" element per group. Written only.
#pragma once

#include <vector>

#include "platform/String.h"

class CXMLSerializeContext;

class CCorvixMavrenSyncXML_sync {
public:
    CCorvixMavrenSyncXML_sync() = default;
    CCorvixMavrenSyncXML_sync(const wchar_t* id, const wchar_t* owner) : m_id(id), m_owner(owner) {}
    virtual ~CCorvixMavrenSyncXML_sync() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_id;     // the group's GUID in registry form
    CString m_owner;  // name of the group's first source; empty without one
};

class CCorvixMavrenSyncXML {
public:
    virtual ~CCorvixMavrenSyncXML() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    std::vector<CCorvixMavrenSyncXML_sync> m_groups;
};

bool ExchangeSyncList(std::vector<CCorvixMavrenSyncXML_sync>& groups, CXMLSerializeContext& context, const wchar_t* name);
