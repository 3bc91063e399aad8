#include "app/ControlSurfaceReference.h"

#include <span>

#include "core/StringHelpers.h"
#include "mainwindow/MainDlgCommands.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "scenes/ItemPropertyRows.h"
#include "sources/SourcePropertyRows.h"

namespace {

constexpr wchar_t kIntroduction[] =
    L"# The control surface\n"
    L"\n"
    L"Made by `scripts/gen-reference` from the tables the program looks names up in;\n"
    L"a test fails when this file and the tables differ, so edit the tables, not this file.\n"
    L"\n"
    L"An automation client reads and writes the studio's properties with `Property`\n"
    L"and runs its commands with `CallFunc`; an item's properties are read and written\n"
    L"with the item's own `Property`, each name with the prefix `prop:`. A name the\n"
    L"studio does not know, and a direction marked `-`, answer E_NOTIMPL; an item's\n"
    L"name that is not here (one without `prop:`, say) answers 0x80070490 (not found),\n"
    L"and a direction of it marked `-` E_INVALIDARG.\n"
    L"\n"
    L"The numbers are the access levels a get, a set or a command needs. An automation\n"
    L"client holds 255, the program's own pages 10 and scene editors 20; below its\n"
    L"level a caller gets E_ACCESSDENIED.\n"
    L"\n"
    L"Each name is written as a client writes it: *scene* is a scene (its number from 0,\n"
    L"\"i\" and its key, or its id in braces), *view* a view's number from 0, *id* an\n"
    L"item's id in braces. The value column says what a set or a command's text takes;\n"
    L"a value with nothing of that kind (\"abc\" for a number), or a number out of its\n"
    L"range, is refused with E_INVALIDARG and words that name the row, the kind and\n"
    L"the range, and changes nothing. A value that begins as its kind is read as the\n"
    L"row reads it: \"50%\" is 50. The empty column says what an empty value does.\n";

// What a name answers or refuses where its row and its name would mislead.
struct Note {
    const wchar_t* name;  // as its row writes it
    const wchar_t* text;
};

constexpr Note kPropertyNotes[] = {
    {L"`scenethumbnail:`*scene*",
     L"the scene's thumbnail itself, a 320x180 JPEG picture as Base64 text (not an id of it); empty when none could "
     L"be made. Below full access a scene that shows a capture of the screen, a window or a game is refused."},
    {L"`sceneshot:`*scene*`:`*width*`,`*height*",
     L"a new picture of the scene at that size, a JPEG picture as Base64 text (not an id of it). Below full access a "
     L"scene that shows a capture of the screen, a window or a game is refused."},
};

constexpr Note kCommandNotes[] = {
    {L"`addgroup`",
     L"gathers the listed items into a new group; a group among the ids is refused with E_INVALIDARG. "
     L"`addtogroup` moves the listed items into the one group listed with them."},
};

constexpr wchar_t kEvents[] =
    L"\n## Automation events\n"
    L"\n"
    L"A compiled client receives the studio's events through the object's connection\n"
    L"point (`_ICorvixMavrenEvents`). `OnLiveStreamSelected` is never raised: the\n"
    L"studio's window has no live-stream menu whose choice it would report.\n";

void AppendNotes(CString& text, std::span<const Note> notes)
{
    text += L"\nNotes:\n\n";
    for (const Note& note : notes) text.AppendFormat(L"- %s: %s\n", note.name, note.text);
}

CString Level(bool served, uint8_t level)
{
    CString text;
    if (served) text.Format(L"%u", unsigned(level));
    else text = L"-";
    return text;
}

// How a row's name is written: an argument after a prefix, a view index after
// an indexed name.
template <class Owner> CString NameOf(const PropertyRow<Owner>& row, const wchar_t* prefix)
{
    CString name;
    switch (row.match) {
    case PropertyMatch::kExact:
        name.Format(L"`%s%s`", prefix, row.name);
        break;
    case PropertyMatch::kPrefix:
        name.Format(L"`%s%s`%s", prefix, row.name, row.value.argument ? row.value.argument : L"*...*");
        break;
    case PropertyMatch::kIndexed:
        name.Format(L"`%s%s`, `%s%s:`*view*", prefix, row.name, prefix, row.name);
        break;
    }
    return name;
}

// What a set or a command takes, and what an empty value does: "-" for none.
CString ValueColumns(bool taken, const ValueKind& kind)
{
    if (!taken) return L"- | -";
    return DescribeKind(kind) + L" | " + DescribeEmptyValue(kind);
}

// Rows that serve neither direction (the ends of prefix groups) are left out.
template <class Owner>
void AppendRows(CString& text, std::span<const PropertyRow<Owner>> rows, const wchar_t* prefix, const wchar_t* owner)
{
    for (const PropertyRow<Owner>& row : rows) {
        if (!row.get && !row.set) continue;
        text.AppendFormat(L"| %s |%s %s | %s | %s |\n", NameOf(row, prefix).GetString(), owner,
                          ValueColumns(row.set != nullptr, row.value).GetString(),
                          Level(row.get != nullptr, row.getLevel).GetString(),
                          Level(row.set != nullptr, row.setLevel).GetString());
    }
}

} // namespace

std::string ControlSurfaceReference()
{
    CString text = kIntroduction;
    text += L"\n## The studio's properties\n\n"
            L"In the order they are matched: the first row that matches a name answers.\n\n"
            L"| name | value | empty value | get | set |\n|---|---|---|---|---|\n";
    AppendRows(text, MainDlgPropertyRows(), L"", L"");
    AppendNotes(text, kPropertyNotes);

    text += L"\n## The studio's commands\n\n"
            L"A command's text goes in the second argument of `CallFunc`; some also take\n"
            L"arguments after a colon in the command itself.\n\n"
            L"| command | text | empty text | level |\n|---|---|---|---|\n";
    for (const CommandRow& row : MainDlgCommandRows()) {
        text.AppendFormat(L"| `%s`", row.word);
        if (row.orPrefix) text.AppendFormat(L", `%s:`%s", row.word, row.text.argument ? row.text.argument : L"*...*");
        text.AppendFormat(L" | %s | %u |\n", ValueColumns(true, row.text).GetString(), unsigned(row.level));
    }
    AppendNotes(text, kCommandNotes);

    text += L"\n## An item's properties\n\n"
            L"The source's properties come first; they belong to the source and are shared by\n"
            L"every item that shows it.\n\n"
            L"| name | of | value | empty value | get | set |\n|---|---|---|---|---|---|\n";
    for (const SourceRows rows :
         {SourceContentRows(), SourceAudioRows(), SourceVideoRows(), SourceCaptureRows(), SourceReplayRows()})
        AppendRows(text, rows, kPropPrefix, L" source |");
    for (const ItemRows rows : {ItemIdentityRows(), ItemPlacementRows(), ItemLookRows(), ItemKeyRows(), ItemOverlayRows()})
        AppendRows(text, rows, kPropPrefix, L" item |");
    text += kEvents;
    return ToUtf8(text);
}
