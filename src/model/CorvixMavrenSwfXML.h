// The companion file of a Flash movie (name.swf -> name.xml): a root "config"
// holding one "param" element (name, value) per parameter.
#pragma once

#include <vector>

#include "platform/String.h"

class CXMLSerializeContext;

class CCorvixMavrenSwfXML_param {
public:
    virtual ~CCorvixMavrenSwfXML_param() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_name;
    CString m_value;
};

class CCorvixMavrenSwfXML {
public:
    virtual ~CCorvixMavrenSwfXML() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    std::vector<CCorvixMavrenSwfXML_param> m_params;
};

// The companion file of a movie path: its last four characters replaced by
// ".xml"; false for a path that does not end in ".swf" (any case).
bool GetSwfCompanionPath(const CString& moviePath, CString& companionPath);

bool ExchangeSwfParamList(std::vector<CCorvixMavrenSwfXML_param>& params, CXMLSerializeContext& context, const wchar_t* name);
