// The games an outside game-capture hook reports: a root "configuration" with one
// "src" element per hooked game. One "src" element is also the stored
// configuration of a game-capture source.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "core/ProcessQueries.h"
#include "platform/String.h"

class CXMLSerializeContext;

// "name", then "value", texts with default empty: the exchange of every
// name/value parameter record.
void ExchangeNameValueFields(CXMLSerializeContext& context, CString& name, CString& value);

class CCorvixGameSourceXML_src_param {
public:
    virtual ~CCorvixGameSourceXML_src_param() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_name;
    CString m_value;
};

class CCorvixGameSourceXML_src {
public:
    virtual ~CCorvixGameSourceXML_src() = default;
    // The attributes, then the "param" elements; fails only through the parameters.
    virtual bool Serialize(CXMLSerializeContext& context);

    uint32_t m_pid = 0;
    uint64_t m_handle = 0;  // opaque to the studio; shown and compared only
    uint64_t m_hwnd = 0;
    CString m_gapiType;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_flags = 0;
    CString m_wndName;
    uint32_t m_lastFrameTs = 0;
    CString m_mods;
    float m_fpsRender = 0.0f;
    float m_fpsCapture = 0.0f;
    uint32_t m_gpuVendorId = 0;
    uint32_t m_gpuDeviceId = 0;
    int64_t m_gpuLuid = 0;
    std::list<CCorvixGameSourceXML_src_param> m_params;
};

// What a game search reads of the running processes. The snapshots are taken
// once per search, on first use; tests answer from tables.
class GameSearchProcesses {
public:
    virtual ~GameSearchProcesses() = default;
    // The image path in device form; empty when it cannot be read.
    virtual CString ImagePath(DWORD process);
    virtual const ProcessParents& Parents();
    virtual const ProcessImages& Images();
    // The processes of the Skype main windows titled with that profile.
    virtual std::vector<DWORD> SkypeProcesses(const CString& profile);

protected:
    std::optional<ProcessParents> m_parents;
    std::optional<ProcessImages> m_images;
};

// The wanted executables of a description's "imagename", one entry per pattern.
struct GameImagePatterns {
    std::vector<CString> fullPaths;
    std::vector<CString> fileNames;
    std::vector<bool> wildcards;

    // Splits at '|'; each pattern lower-cased first.
    void Parse(const CString& imageName);
    bool Empty() const { return fullPaths.empty(); }
};

// Score bits of a hooked process.
enum GameScore : int {
    kScoreHandle = 0x2000,
    kScoreGapiType = 0x4000,
    kScorePid = 0x10000,
    kScoreFileName = 0x20000,   // only the file name of a full-path pattern
    kScoreImage = 0x40000,
    kScoreRelated = 0x80000,
};

// 0x40000, 0x20000 or 0: the best over all patterns for a lower-cased image path.
int MatchImagePatterns(const CString& imagePath, const GameImagePatterns& patterns);

// The Skype search context of FindSkypeProfileWindows (an EnumWindows callback).
struct SkypeWindowSearch {
    std::vector<DWORD> processes;
    CString profile;
};
BOOL CALLBACK FindSkypeProfileWindows(HWND window, LPARAM search);

class CCorvixGameSourceXML {
public:
    virtual ~CCorvixGameSourceXML() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    // Which hooked game a game-capture description wants: the best-scoring record
    // is copied to 'found' with its render fix and window filter; the score, 0 for
    // none (the outputs then keep their values, except that a render fix of 0
    // becomes the description's "gsrenderfix" once it was read). 'preferred' is a
    // process whose descendants count as related.
    int FindGameSource(const wchar_t* description, CCorvixGameSourceXML_src& found, int32_t& renderFix,
                       CString& windowFilter, DWORD preferred) const;
    int FindGameSource(const wchar_t* description, CCorvixGameSourceXML_src& found, int32_t& renderFix,
                       CString& windowFilter, DWORD preferred, GameSearchProcesses& processes) const;
    // The record of a window captured through the hook: the latest frame among the
    // records of the description's "hwnd" (with "wclient" set); S_FALSE for none,
    // the parse failure for a description that does not parse.
    HRESULT FindWindowSource(const wchar_t* description, CCorvixGameSourceXML_src& found, uint32_t& frameTs) const;

    std::vector<CCorvixGameSourceXML_src> m_sources;
};

bool ExchangeGameSourceList(std::vector<CCorvixGameSourceXML_src>& sources, CXMLSerializeContext& context, const wchar_t* name);
bool ExchangeGameSourceParamList(std::list<CCorvixGameSourceXML_src_param>& params, CXMLSerializeContext& context,
                                 const wchar_t* name);
