// The DirectShow devices of one category (video or audio capture, audio
// compressors, WDM streaming capture), sorted by upper-cased friendly name, and
// their exchange as XML ("dev" elements). Lookups that find nothing answer the
// list's default device, which has no moniker and empty texts.
#pragma once

#include <objidl.h>

#include <list>

#include "model/KRMediaEnumCtx.h"
#include "model/KRMediaEnumDev.h"
#include "platform/ComPtr.h"

class CXMLSerializeContext;

inline constexpr CLSID CLSID_SystemDeviceEnumerator = corvix_uuid::Parse("62BE5D10-60EB-11D0-BD3B-00A0C911CE86");
inline constexpr CLSID kCategoryVideoInput = corvix_uuid::Parse("860BB310-5D01-11D0-BD3B-00A0C911CE86");
inline constexpr CLSID kCategoryAudioInput = corvix_uuid::Parse("33D9A762-90C8-11D0-BD43-00A0C911CE86");
inline constexpr CLSID kCategoryAudioCompressor = corvix_uuid::Parse("33D9A761-90C8-11D0-BD43-00A0C911CE86");
inline constexpr CLSID kCategoryWdmCapture = corvix_uuid::Parse("65E8773D-8F56-11D0-A3B9-00A0C9223196");

class CKRMediaEnum {
public:
    CKRMediaEnum();
    virtual ~CKRMediaEnum();
    CKRMediaEnum(const CKRMediaEnum&) = delete;
    CKRMediaEnum& operator=(const CKRMediaEnum&) = delete;

    // Fill the list once: from the system's devices of a category, or from a
    // caller's monikers. A second fill, also after a failed first, is E_UNEXPECTED.
    // S_FALSE (an empty category) and failures of the system enumerator come back as is.
    HRESULT EnumCategory(REFCLSID category);
    HRESULT EnumMonikers(IEnumMoniker* monikers);
    // Appends a device for every moniker, then sorts the list.
    HRESULT AddMonikers(IEnumMoniker* monikers);
    // Appends a device without moniker at the end (no sort).
    HRESULT AddDevice(const wchar_t* name, const wchar_t* displayName);
    // Stable sort by upper-cased name, by UTF-16 code unit.
    HRESULT SortByName();
    // Reads the formats of every device; their results are not kept.
    HRESULT EnumAllFormats();

    CKRMediaEnumDev& GetAt(int index);
    // Devices whose friendly name equals the text (case-sensitive); null counts all.
    int CountByName(const wchar_t* name) const;
    // The n-th (0-based) device of that friendly name, case-sensitive.
    CKRMediaEnumDev& FindByName(const wchar_t* name, int n);
    // The first device whose display name matches, ignoring case.
    CKRMediaEnumDev& FindByMoniker(const wchar_t* displayName);
    // The first device with a moniker whose bag value of that name, as VT_UI4, is 'value'.
    CKRMediaEnumDev& FindByPropertyValue(const wchar_t* name, unsigned value);

    // The list as the numbered "dev" children of the cursor's element.
    virtual bool Exchange(CXMLSerializeContext& context);

    const std::list<CKRMediaEnumDev>& Devices() const { return m_devices; }
    const GUID& Category() const { return m_category; }

protected:
    // Fills the list from a category; 'result' (optional) receives EnumCategory's outcome.
    CKRMediaEnum(REFCLSID category, HRESULT* result);

private:
    // The first device that 'match' accepts, after 'skip' earlier matches; the
    // count of matches when 'skip' is negative.
    template <class Match> const CKRMediaEnumDev* Walk(Match match, int skip, int* count) const;
    CKRMediaEnumDev& Found(const CKRMediaEnumDev* device);
    // Takes the filled flag; false when the list was filled before.
    bool BeginFill(REFCLSID category);

    std::list<CKRMediaEnumDev> m_devices;
    int32_t m_filled = 0;
    GUID m_category = GUID_NULL;
    CKRMediaEnumDev m_default;
    ComPtr<CKRMediaEnumCtx> m_context;
};

// Each enumerates its category at construction; 'result' receives the outcome.
class CKRMediaEnumVSrc : public CKRMediaEnum {
public:
    explicit CKRMediaEnumVSrc(HRESULT* result = nullptr) : CKRMediaEnum(kCategoryVideoInput, result) {}
};
class CKRMediaEnumASrc : public CKRMediaEnum {
public:
    explicit CKRMediaEnumASrc(HRESULT* result = nullptr) : CKRMediaEnum(kCategoryAudioInput, result) {}
};
class CKRMediaEnumAEnc : public CKRMediaEnum {
public:
    explicit CKRMediaEnumAEnc(HRESULT* result = nullptr) : CKRMediaEnum(kCategoryAudioCompressor, result) {}
};
class CKRMediaEnumWDMCap : public CKRMediaEnum {
public:
    explicit CKRMediaEnumWDMCap(HRESULT* result = nullptr) : CKRMediaEnum(kCategoryWdmCapture, result) {}
};

// The video input devices as pages are offered them: the system's, and the
// Elgato capture card, whose filter is no registered device, when its class can
// be created. The system enumeration's outcome.
HRESULT EnumVideoInputDevices(CKRMediaEnum& devices);

// The devices as numbered children "name:0", "name:1" ... of the cursor's element;
// loading replaces the list with devices without moniker or context.
bool ReadNumberedXmlList(std::list<CKRMediaEnumDev>& devices, CXMLSerializeContext& context, const wchar_t* name);
