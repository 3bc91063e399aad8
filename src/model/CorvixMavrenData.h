// The output resolutions and frame rates the menus offer, from the data file
// "CorvixMavrenData.xml": "resolution" and "framerate" elements under "configuration".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/String.h"

class CXMLSerializeContext;

class CCorvixMavrenDataRes {
public:
    virtual ~CCorvixMavrenDataRes() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    // "%dx%d - %s": the size, then the label.
    CString GetMenuText() const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    CString m_desc;
    int32_t m_commandId = 0;
};

class CCorvixMavrenDataFps {
public:
    virtual ~CCorvixMavrenDataFps() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    // "%.2f fps" of the frame time; never asked of an entry with frame time 0,
    // which a load drops.
    CString GetMenuText() const;

    int64_t m_frameTime = 0;  // 100-ns units
    CString m_desc;
    int32_t m_commandId = 0;
};

class CCorvixMavrenData {
public:
    virtual ~CCorvixMavrenData() = default;
    // Both lists are always exchanged; true only when both succeed. A load drops
    // frame rates without a frame time, which no rate can be shown for.
    virtual bool Serialize(CXMLSerializeContext& context);

    std::vector<CCorvixMavrenDataRes> m_resolutions;
    std::vector<CCorvixMavrenDataFps> m_frameRates;
};

bool ExchangeResolutionList(std::vector<CCorvixMavrenDataRes>& resolutions, CXMLSerializeContext& context,
                            const wchar_t* name);
bool ExchangeFrameRateList(std::vector<CCorvixMavrenDataFps>& frameRates, CXMLSerializeContext& context,
                           const wchar_t* name);
