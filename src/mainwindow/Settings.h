// CSettings: the main window's user settings, kept as values under its registry
// key, with the screen-capture options (CSettingsScrCap) embedded. One table of
// rows per record names each persisted value, its member, its registry form, its
// default and its lower bound; the constructor, the exchange and the bounds after
// a load all run from that table.
#pragma once

#include <cstdint>
#include <variant>

#include "platform/CriticalSection.h"
#include "platform/String.h"

class CKRRegParser;

// The grant text that every installation once shared and stored: anyone could
// compute a grant with it, so an installation that holds it makes its own.
inline constexpr wchar_t kFormerDllGrantText[] = L"Corvix plug-in grant 1";
inline constexpr wchar_t kDllGrantTextValue[] = L"DllGrantText";  // its registry value
// The defaults of the texts the "EncryptString" keys are made with: one for
// web-page sources, one for HTML dialogs, so that a source pointed at a site
// holds no key of that site's page in a dialog.
inline constexpr wchar_t kDefaultPageKeySalt[] = L"Vantory Brackenhollows 738";
inline constexpr wchar_t kDefaultDialogKeySalt[] = L"Orrinmoss Kettlewharf 5217";

// Save and load are one exchange with a direction; both records share them.
class CRegistrySettings {
public:
    virtual ~CRegistrySettings() = default;
    // Writes (nonzero 'write') or reads every value of the record. A read takes
    // the current value as the default of a missing one. Every value is tried;
    // the answer is the first failure, else S_OK.
    virtual HRESULT Exchange(CKRRegParser& store, int write) = 0;
    HRESULT Save(CKRRegParser& store) { return Exchange(store, 1); }
    HRESULT Load(CKRRegParser& store) { return Exchange(store, 0); }
};

// One persisted value of a record: sizes are REG_DWORD, frame times REG_QWORD,
// flags and levels REG_DWORD through the integer calls, texts REG_SZ (read
// expanded when stored as REG_EXPAND_SZ). 'minimum' (0 for none) is the value a
// smaller loaded number is raised to.
template <class Record> struct SettingRow {
    using Member = std::variant<uint32_t Record::*, int64_t Record::*, int32_t Record::*, CString Record::*>;
    const wchar_t* name;
    Member member;
    int64_t numberDefault;
    const wchar_t* textDefault;
    int64_t minimum;
};

// The screen-capture options. The record can exchange its values like the
// settings, but the main window keeps them only in memory: neither its load nor
// its save covers them.
class CSettingsScrCap : public CRegistrySettings {
public:
    CSettingsScrCap();
    HRESULT Exchange(CKRRegParser& store, int write) override;

    int32_t m_capLayered;       // "CapLayered": new screen sources capture layered windows
    int32_t m_showMouse;        // "ShowMouse"
    int32_t m_showMouseClicks;  // "ShowMouseClicks"
    int32_t m_w8MipMaps = 0;    // the "w8scmipmaps" start-up switch
    // Run-time values, not persisted.
    // "scrcap:caps": the capture capability bits, bit n for screen mode n (1 to 8);
    // a screen source asking for a mode without its bit takes the next lower one.
    uint32_t m_allowedModes = 0x1FE;
    int64_t m_frameTime = 0;     // "scrcap:frametime", 100-ns units
    CString m_magFilter;         // "scrcap:magfilter"
};

class CSettings : public CRegistrySettings {
public:
    CSettings();
    // The persisted values only; the embedded screen-capture record is not part of it.
    HRESULT Exchange(CKRRegParser& store, int write) override;
    // Writes every value but the one named (a value another road keeps up to date).
    HRESULT SaveAllBut(CKRRegParser& store, const wchar_t* skipped);
    // Raises sizes below 80 x 60 and frame times below 100000 (100 frames per second);
    // lowers sizes above the render engine's largest side.
    void ClampLoadedValues();
    // The size a setting takes for 'value': its lower bound when 'value' is below it,
    // the render engine's largest side when 'value' is above that.
    static uint32_t ClampedSize(uint32_t CSettings::*member, int32_t value);
    // Replaces the game-source unique id under the record's lock.
    void SetGsUniqueId(const wchar_t* text);
    CString GetGsUniqueId();
    // Gives the installation a random grant text of its own when it has none
    // (or the former shared one); true when it did, for the caller to store it.
    bool MakeOwnDllGrantText();

    uint32_t m_renderWidth, m_renderHeight;   // "rwidth", "rheight": the studio's resolution
    // The studio's resolution as one size: outputs, thumbnails and items in pixels take it.
    SIZE RenderSize() const { return {LONG(m_renderWidth), LONG(m_renderHeight)}; }
    uint32_t m_customWidth, m_customHeight;   // "cwidth", "cheight": the resolution menu's custom entry
    int64_t m_frameTime, m_customFrameTime;   // "frametime", "cframetime", 100-ns units
    int32_t m_enableDevOut;                   // "EnableDevOut"
    int32_t m_highlightSources;               // "HighlightSources"
    int32_t m_interactSkype;                  // "InteractSkype"
    CString m_skypeChatSenders;               // "SkypeChatSenders": '|' list of who may steer by chat; empty: nobody
    CString m_historyUrl;                     // "HistoryURL"
    CString m_placements;                     // "Placements": the last presentation document
    CString m_transition;                     // "Transition"
    int32_t m_micVolume, m_captureMic;        // "MicVolume", "CaptureMic"
    int32_t m_speakerVolume, m_captureSpeaker; // "SpkVolume", "CaptureSpk"
    int32_t m_showEmptySceneHint;             // "ShowEmptySceneHint"
    CString m_dllGrantText;                   // "DllGrantText": mixed into every plug-in grant; the installation's own
    CString m_pageKeySalt;                    // "PageKeySalt": salts the web-page sources' "EncryptString" keys
    CString m_dialogKeySalt;                  // "DialogKeySalt": salts the HTML dialogs' "EncryptString" keys
    CString m_cryptPassPhrase;                // "CryptPassPhrase": the pass phrase of those keys' encryptor

    // Run-time values, not persisted.
    int32_t m_transitionTime = 300;  // "transitiontime"
    int32_t m_copyPasteText = 0;     // "copypastetext": copied sources go to the clipboard as plain text
    CSettingsScrCap m_scrCap;
    CriticalSection m_lock;          // guards m_gsUniqueId

private:
    CString m_gsUniqueId;  // "gsuniqueid": prefix of the game-capture pipe names
};
