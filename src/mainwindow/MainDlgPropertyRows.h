// The control surface's property names in their order of recognition, each with
// how it matches, the levels a get and a set need and, once its group serves
// it, its getter and setter.
#pragma once

#include <set>
#include <span>

#include "scenes/PropertyTable.h"

class CCorvixMavrenDlg;

using MainDlgPropertyRow = PropertyRow<CCorvixMavrenDlg>;

std::span<const MainDlgPropertyRow> MainDlgPropertyRows();
// The rows by first character, built on first use.
const PropertyRowIndex<CCorvixMavrenDlg>& MainDlgPropertyIndex();

// The frame's reading of a requested name: lower case, the "tr:" and
// "scenechange:" modifiers taken off the front, "preset..." read as "scene...".
struct PropertyName {
    explicit PropertyName(const wchar_t* name);
    CString lower;                  // the whole name in lower case
    const wchar_t* asked = nullptr;   // the working name as asked: into 'lower'
    const wchar_t* working = nullptr; // the name acted on: 'asked', or 'rewritten'
    const wchar_t* spelled = nullptr; // the caller's spelling of 'asked'
    CString rewritten;              // "scene..." for a name asked as "preset..."
    CString transition;
    bool hasTransition = false;
    int sceneChange = -1;
};

// Lower-cases a control-surface name: ASCII directly, other characters by the system's rules.
void LowerCaseName(CString& name);

// Whether a black list refuses a name: an entry equal to it, an entry ending
// in ':' that begins it, or, for a property with several spellings, an entry
// that names the property ("viewport" and "viewport:" refuse "viewport:1").
bool BlackListRefuses(const std::set<CString>& list, const wchar_t* name, const wchar_t* family = nullptr);

// Splits '|'-separated entries into a black list, in lower case.
void AddBlackListEntries(std::set<CString>& list, const wchar_t* entries);

// The text after the first ':' of the caller's spelling of the working name:
// the argument whose case a property keeps.
CString SpelledArgument(const PropertyRequest& request);
