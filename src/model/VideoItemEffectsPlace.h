// The pixel-shader effects of a scene item: an "effects" element holding one
// "effect" element per effect, each with its "resource" files.
#pragma once

#include <list>

#include "platform/String.h"

class CXMLSerializeContext;

class CVideoItemEffectPlaceResource {
public:
    virtual ~CVideoItemEffectPlaceResource() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_file;
};

class CVideoItemEffectPlace {
public:
    virtual ~CVideoItemEffectPlace() = default;
    // "id", "cfg", then the resources; the result is that of the resource list.
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_id;
    CString m_cfg;
    std::list<CVideoItemEffectPlaceResource> m_resources;
};

class CVideoItemEffectsPlace {
public:
    virtual ~CVideoItemEffectsPlace() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    bool IsEmpty() const { return m_effects.empty(); }

    std::list<CVideoItemEffectPlace> m_effects;
};

bool ExchangeEffectPlaceList(std::list<CVideoItemEffectPlace>& effects, CXMLSerializeContext& context, const wchar_t* name);
bool ExchangeEffectResourceList(std::list<CVideoItemEffectPlaceResource>& resources, CXMLSerializeContext& context,
                                const wchar_t* name);
