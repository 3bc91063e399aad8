// The table of the control surface's names. Rows without a getter or setter
// answer E_NOTIMPL for that direction once their level test has passed; the
// groups that serve them fill them in. A group entered by a prefix ends with a
// row of the bare prefix, so a name of the group that no member takes stops
// there instead of reaching later rows.
#include "mainwindow/MainDlgPropertyRows.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "mainwindow/AccessLevels.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {

using Row = MainDlgPropertyRow;
using Access = HRESULT (*)(CCorvixMavrenDlg&, CString&, const PropertyRequest&);

// kAny is no test, also for a direction that is not served.
using namespace access_level;

constexpr Row Exact(const wchar_t* name, uint8_t get, uint8_t set, Access getter = nullptr, Access setter = nullptr)
{
    return {name, getter, setter, nullptr, PropertyMatch::kExact, get, set};
}
constexpr Row Prefix(const wchar_t* name, uint8_t get, uint8_t set, Access getter = nullptr, Access setter = nullptr)
{
    return {name, getter, setter, nullptr, PropertyMatch::kPrefix, get, set};
}
// The bare name is view 0; 'count' 0 counts the views.
constexpr Row Indexed(const wchar_t* name, uint8_t get, uint8_t set, uint8_t count = 0)
{
    return {name, nullptr, nullptr, nullptr, PropertyMatch::kIndexed, get, set, count};
}
// The end of a prefix group: what its members did not take.
constexpr Row GroupEnd(const wchar_t* prefix, uint8_t level = kAny) { return Prefix(prefix, level, level); }
// Another spelling of the property 'family' names.
constexpr Row Spelling(Row row, const wchar_t* family)
{
    row.family = family;
    return row;
}

const Row kRows[] = {
    // Game capture control: the level comes before the sub-name.
    Exact(L"game:connect", kFull, kFull), Exact(L"game:hook", kFull, kFull), Exact(L"game:hook_extid", kFull, kFull),
    Exact(L"game:control", kFull, kFull), Exact(L"game:controloverlay", kFull, kFull),
    Exact(L"game:cursor", kFull, kFull), Exact(L"game:cursordll", kFull, kFull), GroupEnd(L"game:", kFull),

    Exact(L"resolution", kAny, kFull),
    Indexed(L"viewport", kAny, kFull), Indexed(L"client", kAny, kFull), Indexed(L"enhancescalingvp", kAny, kFull),
    Indexed(L"preview", kFull, kFull), Indexed(L"previewconfig", kFull, kFull), Indexed(L"enableview", kFull, kFull),
    Indexed(L"displayview", kFull, kFull),
    // Views.
    Indexed(L"viewcomposition", kFull, kFull), Exact(L"viewscount", kFull, kFull), Prefix(L"viewhtml:", kFull, kFull),
    Prefix(L"viewlayout:", kFull, kFull), Prefix(L"viewlayoutpresets:", kFull, kFull),
    Prefix(L"viewsplitscene:", kFull, kFull), Prefix(L"viewrendermode:", kFull, kFull),
    Prefix(L"viewitemhighlighted:", kAny, kAny), Prefix(L"viewitemselected:", kAny, kAny),
    Exact(L"viewhotkeys", kFull, kFull), GroupEnd(L"view"),
    Indexed(L"showbottompanel", kFull, kFull),
    Exact(L"frametime", kAny, kFull), Exact(L"framepre_post", kFull, kFull),
    // Transitions.
    Exact(L"transition", kFull, kFull), Exact(L"transitionid", kAny, kPage), Exact(L"transitiontime", kAny, kPage),
    Exact(L"transitionfavadded", kAny, kPage), GroupEnd(L"transition"),
    Exact(L"edgeeffect", kFull, kFull), Exact(L"effects", kFull, kFull), Exact(L"highlight", kFull, kFull),
    Exact(L"enableout", kFull, kFull), Exact(L"enableoutaudio", kFull, kFull),
    Exact(L"enableoutwatermark", kFull, kFull), Exact(L"watermark", kFull, kFull),
    Exact(L"watermarkparams", kFull, kFull),
    Exact(L"enablegs", kFull, kFull), Exact(L"enablegsself", kFull, kFull),
    Exact(L"gsuniqueid", kFull, kFull), Exact(L"gsrelatedparents", kFull, kFull),
    Exact(L"gsextraconfig", kFull, kFull), Exact(L"gstrackactiveminsize", kFull, kFull),
    Exact(L"overlayss", kFull, kFull), Exact(L"enablehtml", kFull, kFull), Exact(L"interactskype", kFull, kFull),
    // Audio.
    Exact(L"microphonedev", kFull, kFull), Exact(L"microphonedevcaplatency", kFull, kFull),
    Exact(L"microphonedev2", kAny, kPage), Exact(L"microphonevol", kFull, kFull),
    Exact(L"microphonegain", kAny, kPage), Exact(L"sounddsp", kFull, kFull),
    Exact(L"sound_dspsox", kFull, kFull), Exact(L"sound_dspsoxenable", kFull, kFull), Exact(L"sound_ns", kFull, kFull),
    Exact(L"sound_nsenable", kFull, kFull), Exact(L"sound_activeapptrack", kFull, kFull), GroupEnd(L"sound_"),
    Exact(L"meterswnd", kFull, kFull), Exact(L"metersmsg", kFull, kFull), Indexed(L"sounddev", kAny, kFull, 3),
    Exact(L"soundmon", kAny, kFull), Exact(L"capturemic", kFull, kFull), Exact(L"capturespk", kFull, kFull),
    Exact(L"micvolrange", kFull, kFull), Exact(L"spkvolrange", kFull, kFull), Exact(L"showaudbtn", kFull, kFull),
    Exact(L"audbtnspkdup", kFull, kFull),
    Exact(L"enableemptyscenehint", kFull, kFull),
    Exact(L"version", kAny, kAny),
    // Scenes ("preset..." arrives here as "scene...").
    Indexed(L"scene", kScenes, kScenes), Spelling(Prefix(L"scenen:", kScenes, kScenes), L"scene"),
    Exact(L"scenecount", kAny, kAny), Exact(L"scenemaxcount", kAny, kFull),
    Exact(L"scenedisabledbtnclr", kFull, kFull), Prefix(L"scenename:", kPage, kFull),
    Exact(L"sceneconfig", kPage, kScenes), Spelling(Prefix(L"sceneconfig:", kPage, kScenes), L"sceneconfig:"),
    Spelling(Prefix(L"sceneconfign:", kPage, kScenes), L"sceneconfig:"),
    Spelling(Prefix(L"sceneconfigstats:", kPage, kScenes), L"sceneconfig:"),
    Exact(L"scenevalidate", kAny, kScenes), Prefix(L"scenevalidate:", kAny, kScenes),
    Prefix(L"scenethumbnail:", kAny, kAny), Exact(L"scenethumbnailenable", kFull, kFull),
    Prefix(L"sceneshot:", kAny, kAny), Prefix(L"sceneisempty:", kPage, kAny), Exact(L"scenedrag", kFull, kFull),
    Prefix(L"sceneid:", kAny, kAny), Prefix(L"sceneidx:", kAny, kAny), Prefix(L"scenepresetlist:", kAny, kAny),
    Prefix(L"scenepreset:", kAny, kScenes), Prefix(L"scenenewpreset:", kScenes, kAny),
    Prefix(L"sceneremovepreset:", kScenes, kScenes), Prefix(L"scenepresettransitiontime:", kAny, kScenes),
    Prefix(L"scenepresettransitionfunc:", kAny, kScenes), Prefix(L"scenetransitionid:", kAny, kScenes),
    Prefix(L"scenetransitiontime:", kAny, kScenes), Prefix(L"scenecanaddgroup:", kAny, kAny),
    Prefix(L"scenecanaddtogroup:", kAny, kAny), Prefix(L"scenecanremovefromgroup:", kAny, kAny),
    Prefix(L"scenecanremovefromgroupall:", kAny, kAny), Prefix(L"scenefindgroup:", kAny, kAny),
    Prefix(L"scenefindgroupinlist:", kAny, kAny), GroupEnd(L"scene"),
    Exact(L"framesrendered", kAny, kAny), Exact(L"framespresented", kAny, kAny),
    // Screen capture.
    Exact(L"scrcap:caplayered", kFull, kFull), Exact(L"scrcap:mouse", kFull, kFull),
    Exact(L"scrcap:mouseclicks", kFull, kFull), Exact(L"scrcap:caps", kFull, kFull),
    Exact(L"scrcap:frametime", kFull, kFull), Exact(L"scrcap:magfilter", kFull, kFull), GroupEnd(L"scrcap:"),
    // Window handles.
    Exact(L"handle:viewport", kFull, kAny), Prefix(L"handle:viewport:", kFull, kAny),
    Exact(L"handle:sourcelist", kFull, kAny), Prefix(L"handle:sourcelist:", kFull, kAny),
    Exact(L"handle:window", kFull, kAny), Prefix(L"handle:window:", kFull, kAny), Exact(L"handle:panel", kFull, kAny),
    Prefix(L"handle:panel:", kFull, kAny), Prefix(L"handle:htmlpanel:", kFull, kAny), GroupEnd(L"handle:"),
    Exact(L"freectrlmode", kFull, kFull),
    // Streams.
    Exact(L"streamsconnected", kFull, kFull), Prefix(L"streamsmaxres:", kAny, kAny),
    Prefix(L"streamdrops:", kPage, kAny), Prefix(L"streamtime:", kPage, kAny), Prefix(L"streamvcamconn", kAny, kAny),
    GroupEnd(L"stream"),
    Exact(L"camshare", kFull, kFull), Exact(L"graphcontrol", kFull, kFull), Exact(L"graphcontrolstream", kFull, kFull),
    Exact(L"graphcontrolreplay", kFull, kFull), Exact(L"graphrendererconfig", kFull, kFull),
    Exact(L"tooltips", kFull, kFull),
    Prefix(L"videoitemprop:", kFull, kFull), Prefix(L"protectedprop:", kFull, kFull),
    Exact(L"htmloverlay", kFull, kFull), Exact(L"tutorialconfig", kFull, kFull),
    Exact(L"vcamconn", kFull, kAny), Exact(L"recstat", kPage, kAny),
    Exact(L"gsenum", kPage, kAny), Prefix(L"dshowenum:", kAny, kAny), Prefix(L"wasapienum", kAny, kAny),
    Exact(L"swgfx", kFull, kAny),
    // Pages.
    Prefix(L"html:", kFull, kFull), Prefix(L"htmlurl:", kFull, kFull), Prefix(L"htmlparams:", kFull, kFull),
    Prefix(L"htmlcall:", kAny, kFull),
    Exact(L"mixpreview:enable", kFull, kFull), Exact(L"mixpreview:scale", kFull, kFull),
    Exact(L"mixpreview:alpha", kFull, kFull), Exact(L"mixpreview:border", kFull, kFull), GroupEnd(L"mixpreview:"),
    Exact(L"randomnoise", kFull, kFull), Indexed(L"hosthwnd", kFull, kFull), Exact(L"srcmouseeventrate", kFull, kFull),
    Exact(L"remembercams", kFull, kFull), Exact(L"copypastetext", kFull, kFull), Exact(L"msaa", kFull, kFull),
    Exact(L"msaacaps", kFull, kAny), Exact(L"mlaa", kFull, kFull), Exact(L"snapenable", kFull, kFull),
    // Script plug-ins.
    Prefix(L"globalscript:", kFull, kFull), Prefix(L"globalscriptparams:", kFull, kFull),
    Prefix(L"globalscriptdll:", kFull, kFull), Exact(L"globalscriptdll", kFull, kFull),
    Exact(L"globalscriptdllex", kFull, kFull), Exact(L"globalscriptdllpath", kFull, kFull),
    Prefix(L"globalscriptprop:", kFull, kFull), Exact(L"globalscriptdllallownotsigned", kAny, kFull),
    Prefix(L"globalscriptwnd:", kFull, kAny), Prefix(L"globalscriptdllgrant:", kFull, kFull),
    Prefix(L"globalscriptdlldogrant:", kAny, kFull), GroupEnd(L"globalscript"),
    Prefix(L"globalprop:", kAny, kFull), Exact(L"dllgrantall", kFull, kFull),
    Prefix(L"presproperty:", kFull, kFull), Prefix(L"prescam:", kFull, kFull),
    Exact(L"videoitemhtmlparams", kFull, kFull),
    Exact(L"slicrossfire", kFull, kFull), Exact(L"enablecrypt", kFull, kFull),
    Exact(L"app:clipboard", kScenes, kAny), GroupEnd(L"app:"),
    // Options.
    Exact(L"experimental:sndupdate", kFull, kFull), Exact(L"experimental:sndctrl", kFull, kFull),
    Exact(L"experimental:elgatom2ts", kFull, kFull), Exact(L"experimental:allowevrforhdpvr", kFull, kFull),
    Exact(L"experimental:srcpropnewdlg", kFull, kFull), Exact(L"experimental:srcsel", kFull, kFull),
    Exact(L"experimental:tobii", kFull, kFull), Exact(L"experimental:tobiiactive", kAny, kAny),
    Exact(L"experimental:corvixter", kFull, kFull), Exact(L"experimental:multitrackrec", kFull, kFull),
    Exact(L"experimental:presformat", kFull, kFull), GroupEnd(L"experimental:"),
    Exact(L"mixeradapter", kAny, kAny), Prefix(L"mixer", kFull, kFull),
    Exact(L"vpshowsrcprop", kFull, kFull), Exact(L"vpselsrclocked", kFull, kFull),
    Exact(L"vpallowfilesdrop", kFull, kFull), Exact(L"vpallowsrccrop", kFull, kFull),
    Exact(L"vpallowsrcrotate", kFull, kFull), GroupEnd(L"vp"),
    Exact(L"global:logoutput", kFull, kFull), GroupEnd(L"global:"),
    Prefix(L"utils:detectassocaud:", kAny, kAny), Prefix(L"utils:detectbuiltinaud:", kAny, kAny),
    Prefix(L"utils:detectcamactiveprocess:", kAny, kAny), GroupEnd(L"utils:"),
};

// The groups' tables, whose rows lend their getters and setters to the rows of their names.
const std::span<const Row> kGroupTables[] = {ScenePropertyRows(), ScenePresetPropertyRows(), SceneConfigPropertyRows(),
                                             ViewPropertyRows(), AudioPropertyRows(), StreamPropertyRows(),
                                             PanelPropertyRows(), TransitionPropertyRows(), HandlePropertyRows(),
                                             OptionPropertyRows(), GameCapturePropertyRows(), PagePropertyRows(),
                                             ScriptPropertyRows()};

// kRows with the getters and setters of the groups; a group row whose name the
// table lacks is a fault of the build and stops it here.
std::vector<Row> ServedRows()
{
    std::vector<Row> rows(std::begin(kRows), std::end(kRows));
    for (const std::span<const Row> group : kGroupTables)
        for (const Row& served : group) {
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [&](const Row& r) { return wcscmp(r.name, served.name) == 0; });
            if (row == rows.end()) std::abort();
            row->get = served.get;
            row->set = served.set;
            row->refresh = served.refresh;
            row->value = served.value;
        }
    return rows;
}

} // namespace

std::span<const MainDlgPropertyRow> MainDlgPropertyRows()
{
    static const std::vector<Row> rows = ServedRows();
    return rows;
}

const PropertyRowIndex<CCorvixMavrenDlg>& MainDlgPropertyIndex()
{
    static const PropertyRowIndex<CCorvixMavrenDlg> index(MainDlgPropertyRows());
    return index;
}

CString SpelledArgument(const PropertyRequest& request)
{
    const wchar_t* colon = request.spelled ? wcschr(request.spelled, L':') : nullptr;
    return colon ? CString(colon + 1) : CString();
}

namespace {

wchar_t LowerCaseAscii(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? wchar_t(ch + (L'a' - L'A')) : ch; }

// Copies 'length' characters with A-Z lowered, eight at a time: names arrive
// in mixed case, where a branch per character mispredicts at every capital.
// Answers whether a character is beyond ASCII, for the system to lower.
bool CopyLoweringAscii(wchar_t* to, const wchar_t* from, size_t length)
{
    const __m128i beforeA = _mm_set1_epi16(L'A' - 1), afterZ = _mm_set1_epi16(L'Z' + 1);
    const __m128i caseBit = _mm_set1_epi16(L'a' - L'A');
    __m128i allBits = _mm_setzero_si128();
    size_t n = 0;
    for (; n + 8 <= length; n += 8) {
        // Signed: characters from 0x8000 on count as below 'A'.
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(chars, beforeA), _mm_cmplt_epi16(chars, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n), _mm_or_si128(chars, _mm_and_si128(upper, caseBit)));
        allBits = _mm_or_si128(allBits, chars);
    }
    const __m128i beyondAscii = _mm_and_si128(allBits, _mm_set1_epi16(int16_t(0xff80)));
    bool wide = _mm_movemask_epi8(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128())) != 0xffff;
    for (; n < length; ++n) {
        to[n] = LowerCaseAscii(from[n]);
        wide |= from[n] >= 0x80;
    }
    return wide;
}

// The system's rules for the characters beyond ASCII, one at a time as ever.
void LowerCaseBeyondAscii(wchar_t* text, size_t length)
{
    for (size_t n = 0; n < length; ++n)
        if (text[n] >= 0x80) CharLowerBuffW(text + n, 1);
}

// The length of a text, two characters a step: it is read once per call and
// names are long.
size_t TextLength(const wchar_t* text)
{
    size_t length = 0;
    while (text[length] && text[length + 1]) length += 2;  // the second only when the first is not the end
    return text[length] ? length + 1 : length;
}

} // namespace

NameBuffer::NameBuffer(const wchar_t* text, size_t copies, bool lowerCase) : m_length(TextLength(text))
{
    const size_t room = (m_length + 1) * copies;
    if (room <= kInline) {
        m_text = m_inline;
    } else {
        m_heap = std::make_unique_for_overwrite<wchar_t[]>(room);
        m_text = m_heap.get();
    }
    if (!lowerCase)
        wmemcpy(m_text, text, m_length + 1);
    else if (CopyLoweringAscii(m_text, text, m_length + 1))
        LowerCaseBeyondAscii(m_text, m_length);
}

void LowerCaseName(wchar_t* text, size_t length)
{
    if (CopyLoweringAscii(text, text, length)) LowerCaseBeyondAscii(text, length);
}

// Room for two copies: the rewritten "scene..." name is never longer than the whole name.
PropertyName::PropertyName(const wchar_t* name) : m_lower(name, 2, true)
{
    wchar_t* const text = m_lower.Text();
    wchar_t* const textEnd = text + m_lower.Length();
    wchar_t* rest = text;
    for (;;) {
        const bool tr = StartsWithText(rest, L"tr:");
        if (!tr && !StartsWithText(rest, L"scenechange:")) break;
        wchar_t* const end = FindCharOrEnd(rest, L'|');
        const bool more = *end != 0;
        *end = 0;  // the value ends here
        const wchar_t* const value = FindCharOrEnd(rest, L':') + 1;  // both modifiers have one
        if (tr) {
            transition = std::wstring_view(value, size_t(end - value));
            hasTransition = true;
        } else {
            sceneChange = property_text::ParseInt(value);
        }
        rest = more ? end + 1 : end;
        if (!more) break;
    }
    asked = rest;
    m_askedLength = size_t(textEnd - rest);
    spelled = name + (rest - text);
    working = asked;
    if (StartsWithText(rest, L"preset")) {
        wchar_t* const rewritten = textEnd + 1;
        wmemcpy(rewritten, L"scene", 5);
        wmemcpy(rewritten + 5, rest + 6, m_askedLength - 6 + 1);
        working = rewritten;
    }
}

namespace {

// Compared inline, as the library's comparison costs more than these short texts.
bool BeginsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && SameCharacters(text.data(), prefix.data(), prefix.size());
}

// Both are lower case; entries are never empty.
bool Refuses(std::wstring_view entry, std::wstring_view name)
{
    return entry.back() == L':' ? BeginsWith(name, entry) : entry.size() == name.size() && BeginsWith(name, entry);
}

// The view an entry's own argument names: a whole decimal number, read as the
// rows read a view; -1 for any other text, which names no view.
int EntryView(const wchar_t* argument)
{
    wchar_t* end = nullptr;
    wcstol(argument, &end, 10);
    return end != argument && *end == 0 ? property_text::ParseInt(argument) : -1;
}

// 'family' followed by ':' names every view of it, as does a family that ends in
// ':'; a family's bare name is its first view only, as the bare property name is;
// the family with an argument names the view the argument reads as, however the
// name spells it.
bool NamesFamily(std::wstring_view entry, const BlackListFamily& family)
{
    const std::wstring_view name = family.name;
    if (!BeginsWith(entry, name)) return false;
    const bool everyArgument = !name.empty() && name.back() == L':';
    if (entry.size() == name.size()) return everyArgument || family.view == 0;
    if (entry.size() == name.size() + 1 && entry.back() == L':') return !everyArgument;
    const size_t argument = everyArgument ? name.size() : name.size() + 1;
    if (!everyArgument && entry[name.size()] != L':') return false;
    // Entries are whole texts: the argument ends the entry's own string.
    return family.numbered && argument < entry.size() && EntryView(entry.data() + argument) == family.view;
}

} // namespace

bool BlackListRefuses(const BlackList& list, std::wstring_view name, std::optional<BlackListFamily> family)
{
    // An entry that refuses begins as the name does, or as the family does
    // (with ':' for an empty one); the first character passes over the rest.
    const wchar_t nameFirst = name.empty() ? 0 : name[0];
    const wchar_t familyFirst = !family ? 0 : family->name.empty() ? L':' : family->name.front();
    for (const CString& stored : list) {
        const std::wstring_view entry = stored.View();
        if (entry[0] == nameFirst && Refuses(entry, name)) return true;
        if (entry[0] == familyFirst && NamesFamily(entry, *family)) return true;
    }
    return false;
}

void AddBlackListEntries(BlackList& list, const wchar_t* entries, BlackListNames names)
{
    if (!entries) return;
    for (const wchar_t* start = entries;;) {
        const wchar_t* bar = wcschr(start, L'|');
        CString entry(start, bar ? int(bar - start) : int(wcslen(start)));
        entry.MakeLower();
        // "preset..." names what "scene..." names: the entry is kept as the
        // property is reached, so it refuses both spellings.
        if (names == BlackListNames::kProperties && StartsWithText(entry, L"preset"))
            entry = CString(L"scene") + entry.Mid(6);
        if (!entry.IsEmpty() && std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
        if (!bar) break;
        start = bar + 1;
    }
}
