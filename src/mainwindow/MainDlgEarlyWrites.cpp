// Writes a client makes before its studio exists, and when each takes effect:
// the process's own log before the window is made, so that start-up's notices
// reach it; what the show holds once start-up has loaded the show, which would
// otherwise replace it; every other setting as the window is made, before
// start-up reads it. The user's black lists hold for each of them.
#include <algorithm>
#include <cwchar>

#include "app/CorvixErrorLog.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"

namespace {

// The process's own settings: they need no window.
struct ProcessRow {
    const wchar_t* name;
    HRESULT (*set)(const wchar_t* value);
};
const ProcessRow kProcessRows[] = {{L"global:logoutput", &OpenLogFile}};

// The rows whose values the show holds: its scenes and what they show, the
// scene each view shows, the presentation's properties and remembered cameras.
const wchar_t* const kShowRows[] = {
    L"scene", L"scenen:", L"scenename:", L"sceneid:", L"sceneconfig", L"sceneconfig:", L"sceneconfign:",
    L"scenevalidate", L"scenevalidate:", L"scenepreset:", L"sceneremovepreset:", L"scenepresettransitiontime:",
    L"scenepresettransitionfunc:", L"scenetransitionid:", L"scenetransitiontime:", L"presproperty:", L"prescam:",
};

// The control surface's row of the name, as the window would find it.
const wchar_t* RowNameOf(const wchar_t* name)
{
    const PropertyName parsed(name);
    int index = 0;
    const MainDlgPropertyRow* row = MainDlgPropertyIndex().Find(parsed.Working(), index);
    return row ? row->name : nullptr;
}

const ProcessRow* FindProcessRow(const wchar_t* rowName)
{
    for (const ProcessRow& row : kProcessRows)
        if (wcscmp(row.name, rowName) == 0) return &row;
    return nullptr;
}

} // namespace

EarlyWriteMoment CCorvixMavrenDlg::MomentOfEarlyWrite(const wchar_t* name)
{
    const wchar_t* rowName = name ? RowNameOf(name) : nullptr;
    if (!rowName) return EarlyWriteMoment::kWindowMade;
    if (FindProcessRow(rowName)) return EarlyWriteMoment::kBeforeWindow;
    const auto isRow = [rowName](const wchar_t* show) { return wcscmp(show, rowName) == 0; };
    return std::any_of(std::begin(kShowRows), std::end(kShowRows), isRow) ? EarlyWriteMoment::kShowLoaded
                                                                         : EarlyWriteMoment::kWindowMade;
}

HRESULT CCorvixMavrenDlg::SetProcessProperty(const wchar_t* name, const wchar_t* value)
{
    if (!name) return E_INVALIDARG;
    const PropertyName parsed(name);
    int index = 0;
    const MainDlgPropertyRow* row = MainDlgPropertyIndex().Find(parsed.Working(), index);
    const ProcessRow* process = row ? FindProcessRow(row->name) : nullptr;
    if (!process) return E_INVALIDARG;
    // The user's black list holds with no window yet, as a window's own does.
    if (BlackListRefusesProperty(PutBlackListOfSettings(), parsed, row, index)) return E_ACCESSDENIED;
    return process->set(value ? value : L"");
}
