// The description of an external source (a ".CMX" file): the producer's pipe,
// its applications and per-state settings under the root "configuration".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/String.h"

class CXMLSerializeContext;

class CCorvixMavrenExtSrcXML_app {
public:
    virtual ~CCorvixMavrenExtSrcXML_app() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_imageName;
};

class CCorvixMavrenExtSrcXML_event {
public:
    virtual ~CCorvixMavrenExtSrcXML_event() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_notLoaded;
    CString m_noConn;
    CString m_noSignal;
    uint32_t m_noSignalTimeout = 0;
};

class CCorvixMavrenExtSrcXML {
public:
    virtual ~CCorvixMavrenExtSrcXML() = default;
    // Both lists are always exchanged; true only when both succeed.
    virtual bool Serialize(CXMLSerializeContext& context);

    // "\\server\pipe\CorvixMavren_ext_id", the pipe the producer writes to; false
    // (and no name) when the server or id holds a path separator, so that a
    // description cannot point the pipe path at another object; false too for a
    // name longer than the system's 256-character limit of pipe names.
    bool GetPipeName(CString& pipe) const;
    static constexpr int kMaxPipeName = 256;
    // The no-signal time-out of the first "event" element, 0 without one.
    uint32_t GetNoSignalTimeout() const;

    CString m_id;
    CString m_server;
    CString m_name;
    std::vector<CCorvixMavrenExtSrcXML_app> m_apps;
    std::vector<CCorvixMavrenExtSrcXML_event> m_events;
    uint64_t m_extra = 0;  // carried with the description, not persisted
};

bool ExchangeExtSrcAppList(std::vector<CCorvixMavrenExtSrcXML_app>& apps, CXMLSerializeContext& context, const wchar_t* name);
bool ExchangeExtSrcEventList(std::vector<CCorvixMavrenExtSrcXML_event>& events, CXMLSerializeContext& context,
                             const wchar_t* name);
