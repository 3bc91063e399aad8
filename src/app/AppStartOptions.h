// What the configuration's "prop" entries and the command-line words decide
// before the main window is made: the engine option flags, the index mode, the
// game-capture switch and the main-window properties.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/KRCommandLine.h"
#include "platform/String.h"

// One engine option bit, switched by a word pair ("mf" / "no-mf") and by an
// "enable" key whose nonzero value sets the bit (clears it when inverted).
struct OptionBit {
    const wchar_t* onWord;
    const wchar_t* offWord;
    const wchar_t* key;
    uint32_t bit;
    bool inverted;
};

// The word or key's bit applied to 'flags'; false when neither names a bit.
bool ApplyOptionWord(const CString& word, uint32_t& flags);
bool ApplyOptionKey(const CString& key, const CString& value, uint32_t& flags);

// Where the picture-fingerprint tool puts its answer: the clipboard and a box.
class IPicHashOutput {
public:
    virtual ~IPicHashOutput() = default;
    virtual void Show(uint32_t hash) = 0;
};
IPicHashOutput& SystemPicHashOutput();

struct CAppStartOptions {
    static constexpr uint32_t kDefaultEngineFlags = 9;

    uint32_t engineFlags = kDefaultEngineFlags;
    bool denySourceFilters = false;  // "stdsrc"
    bool htmlIndex = true;
    bool gameCapture = false;
    int indexCmdShow = SW_SHOWNORMAL;
    CString colourScheme;
    CString vcamChannel;
    // Main-window properties in order: "prop" entries, then "p:" words.
    std::vector<std::pair<CString, CString>> properties;

    // A "prop" entry or "p:" word.
    void ApplyProperty(const CString& key, const CString& value);
    // The words in order; false when start-up ends here ("pichash").
    bool ApplyWords(const std::vector<CKRCommandLine::Word>& words, IPicHashOutput& picHash = SystemPicHashOutput());
};
