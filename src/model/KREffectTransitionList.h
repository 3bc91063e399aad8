// A catalogue of pixel-shader effects ("transitions.re3", "edgeeffects.re3",
// "effects.re3"): a root "configuration" with one entry element per effect.
#pragma once

#include <unknwn.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/String.h"

class CXMLSerializeContext;

class CKREffectTransition {
public:
    virtual ~CKREffectTransition() = default;
    // "id" and "name" as attributes, the shaders as child elements' text; a load
    // trims blanks (only ' ') around id and name. Always true.
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_id;
    CString m_name;
    CString m_pixelShader;
    CString m_vertexShader;
    int32_t m_commandId = 0;  // assigned by the menus
    CString m_extra;
    ComPtr<IUnknown> m_shaderObject;  // made from the entry at start-up
};

class CKREffectTransitionList {
public:
    explicit CKREffectTransitionList(const wchar_t* elementName = L"") : m_elementName(elementName) {}
    virtual ~CKREffectTransitionList() = default;
    // A load rebuilds the vector from the file alone, then the map from the vector
    // (a later entry overwrites an earlier one of the same id).
    virtual bool Serialize(CXMLSerializeContext& context);

    std::map<CString, CKREffectTransition> m_entries;
    CString m_elementName;  // "transition", "edgeeffect" or "effect"
    std::vector<CKREffectTransition> m_entriesAsRead;
};

bool ExchangeEffectTransitionList(std::vector<CKREffectTransition>& entries, CXMLSerializeContext& context,
                                  const wchar_t* name);
