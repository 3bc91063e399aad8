// The control surface's property names in their order of recognition, each with
// how it matches, the levels a get and a set need and, once its group serves
// it, its getter and setter.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "scenes/PropertyTable.h"

class CCorvixMavrenDlg;
class CCorvixMavrenView;

using MainDlgPropertyRow = PropertyRow<CCorvixMavrenDlg>;

// The rows of every group, with the getters and setters their groups serve.
std::span<const MainDlgPropertyRow> MainDlgPropertyRows();
// The groups' tables: each row names a row of the control surface and brings
// its getter and setter (the level and match stay the control surface's).
std::span<const MainDlgPropertyRow> ScenePropertyRows();        // scene list, identities, thumbnails
std::span<const MainDlgPropertyRow> ScenePresetPropertyRows();  // presets, transitions, group questions
std::span<const MainDlgPropertyRow> SceneConfigPropertyRows();  // scene and presentation documents
std::span<const MainDlgPropertyRow> ViewPropertyRows();         // resolution and views
std::span<const MainDlgPropertyRow> PanelPropertyRows();        // the panels' "tooltips" text
std::span<const MainDlgPropertyRow> AudioPropertyRows();        // microphone, effects, sound devices
std::span<const MainDlgPropertyRow> StreamPropertyRows();       // outputs, camera sharing, device lists
std::span<const MainDlgPropertyRow> PagePropertyRows();         // pages by key, page maps, main view windows
std::span<const MainDlgPropertyRow> ScriptPropertyRows();       // script contexts, grants, presentation data
std::span<const MainDlgPropertyRow> TransitionPropertyRows();   // transitions, output switches, game-source options
std::span<const MainDlgPropertyRow> HandlePropertyRows();       // frame counters, screen capture, window handles
std::span<const MainDlgPropertyRow> OptionPropertyRows();       // frame timing, experimental switches, utilities
std::span<const MainDlgPropertyRow> GameCapturePropertyRows();  // the "game:" control
// What several groups' rows share: each created view in turn (a copy of the
// list, so an update may change it), and two numbers separated by ','
// (E_INVALIDARG without one).
void ForEachLiveView(CCorvixMavrenDlg& dlg, void (*update)(CCorvixMavrenView&));
HRESULT SplitPair(const CString& value, CString& first, CString& second);
// The rows by first character, built on first use.
const PropertyRowIndex<CCorvixMavrenDlg>& MainDlgPropertyIndex();

// A copy of a name to read in place: on the stack when short, on the heap beyond.
class NameBuffer {
public:
    // Room for 'copies' times the text with its terminator; the first copy is
    // made, in lower case (as LowerCaseName) when asked.
    explicit NameBuffer(const wchar_t* text, size_t copies = 1, bool lowerCase = false);
    NameBuffer(const NameBuffer&) = delete;
    NameBuffer& operator=(const NameBuffer&) = delete;

    wchar_t* Text() { return m_text; }
    size_t Length() const { return m_length; }  // of the text copied

private:
    static constexpr size_t kInline = 128;  // characters
    wchar_t m_inline[kInline];
    std::unique_ptr<wchar_t[]> m_heap;
    size_t m_length;
    wchar_t* m_text;
};

// The frame's reading of a requested name: lower case, the "tr:" and
// "scenechange:" modifiers taken off the front, "preset..." read as "scene...".
// The texts below point into the object's own copy of the name.
class PropertyName {
public:
    explicit PropertyName(const wchar_t* name);

    const wchar_t* asked = nullptr;    // the working name as asked, in lower case
    const wchar_t* working = nullptr;  // the name acted on: 'asked', or "scene..." for "preset..."
    const wchar_t* spelled = nullptr;  // the caller's spelling of 'asked'
    std::wstring_view transition;      // ends in a terminator
    bool hasTransition = false;
    int sceneChange = -1;

    std::wstring_view Asked() const { return {asked, m_askedLength}; }
    // "scene..." is one shorter than "preset...".
    std::wstring_view Working() const { return {working, m_askedLength - (working != asked ? 1 : 0)}; }

private:
    size_t m_askedLength = 0;
    // The name in lower case with each modifier ended at its '|'; after it,
    // the rewritten "scene..." name.
    NameBuffer m_lower;
};

// Whether 'text' begins with the literal 'prefix'. Inline: the frame asks it for
// every modifier, and the library's comparisons cost more than these few characters.
template <size_t N> bool StartsWithText(const wchar_t* text, const wchar_t (&prefix)[N])
{
    for (size_t n = 0; n + 1 < N; ++n)
        if (text[n] != prefix[n]) return false;
    return true;
}

// The first 'ch' in 'text', or its terminator.
inline wchar_t* FindCharOrEnd(wchar_t* text, wchar_t ch)
{
    while (*text && *text != ch) ++text;
    return text;
}

// Lower-cases control-surface text in place: ASCII directly, other characters by the system's rules.
void LowerCaseName(wchar_t* text, size_t length);

// Lower-case entries, each once; a flat list, as every call of the control
// surface walks it.
using BlackList = std::vector<CString>;

// The property a name of several spellings reaches, and the view it addresses
// (0 for the bare name). 'numbered' is false when the name's argument is not a
// number the row reads (a keyed scene's id): it then addresses no view.
struct BlackListFamily {
    std::wstring_view name;
    int view = 0;
    bool numbered = true;
};

// Whether a black list refuses a name: an entry equal to it, an entry ending
// in ':' that begins it, or, for a property with several spellings, an entry
// that names the same value ("viewport:" refuses "viewport" and "viewport:1",
// "viewport" refuses "viewport:0" but not "viewport:1", "scene:1" refuses
// "scene:01", "scene:+1" and "scenen:1": the entry's number read as the row
// reads the name's).
bool BlackListRefuses(const BlackList& list, std::wstring_view name,
                      std::optional<BlackListFamily> family = std::nullopt);

// Splits '|'-separated entries into a black list, in lower case; property
// entries as the property is reached ("preset..." as "scene...").
enum class BlackListNames { kProperties, kCommands };
void AddBlackListEntries(BlackList& list, const wchar_t* entries, BlackListNames names);

// Whether a black list refuses a property access: asked about the name acted
// on and the name as asked, and about the property a spelling belongs to
// ('row', found at 'index', or none).
bool BlackListRefusesProperty(const BlackList& list, const PropertyName& parsed, const MainDlgPropertyRow* row,
                              int index);
// The set black list the user's settings give, for writes made before a
// window has its own ("blacklist_appprop_put" and "blacklist_appprop").
BlackList PutBlackListOfSettings();

// The text after the first ':' of the caller's spelling of the working name:
// the argument whose case a property keeps.
CString SpelledArgument(const PropertyRequest& request);
