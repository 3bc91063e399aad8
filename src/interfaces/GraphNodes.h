// Interfaces of the nodes that IGraphBuilderEngine::GetNode hands out (effects,
// renderers, sources). A node offers only those it supports.
//
// Choices where the numbering leaves the form open:
// - IGraphNodeParameters: SetConfiguration is entry 25 (callers elsewhere know the
//   same interface as IEffectConfiguration with "Configure" at 25). The integer
//   setters that effect set-up uses follow the graph builder's own parameter
//   entries: SetIntParameter at 8 and SetInt64Parameter at 10.
// - INoiseSuppressionSettings::SetSettings and IEffectControl::SetFlags are the
//   first entry (3) of their interfaces.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

struct IGraphNodeParameters : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    CORVIX_RESERVED_SLOT(7)
    virtual HRESULT STDMETHODCALLTYPE SetIntParameter(BSTR path, LONG value) = 0;        // 8
    CORVIX_RESERVED_SLOT(9)
    virtual HRESULT STDMETHODCALLTYPE SetInt64Parameter(BSTR path, LONGLONG value) = 0;  // 10
    CORVIX_RESERVED_SLOT(11)
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    CORVIX_RESERVED_SLOT(15)
    CORVIX_RESERVED_SLOT(16)
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    CORVIX_RESERVED_SLOT(19)
    CORVIX_RESERVED_SLOT(20)
    CORVIX_RESERVED_SLOT(21)
    CORVIX_RESERVED_SLOT(22)
    CORVIX_RESERVED_SLOT(23)
    CORVIX_RESERVED_SLOT(24)
    // A "configuration" XML text.
    virtual HRESULT STDMETHODCALLTYPE SetConfiguration(BSTR configuration) = 0;          // 25
};
CORVIX_DECLARE_UUID(IGraphNodeParameters, "1772CE4B-3075-42E3-9582-B5CA4339B127")

// The same interface under the name the output code uses.
using IEffectConfiguration = IGraphNodeParameters;

struct INoiseSuppressionSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetSettings(BSTR settings) = 0;                    // 3
};
CORVIX_DECLARE_UUID(INoiseSuppressionSettings, "28E678B3-FBDC-472D-A77D-6828EAAB56F0")

struct IEffectControl : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFlags(DWORD flags) = 0;                         // 3
};
CORVIX_DECLARE_UUID(IEffectControl, "E58ECEEE-8A8C-4547-9424-E4F7AC70B4AC")
