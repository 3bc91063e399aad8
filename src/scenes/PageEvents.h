// Every statement a subscribed page can be told (the studio's application
// events, the hook listener's, a view's sources list, item events), by the page
// function it calls and, for the events that carry a name of their own, by that
// name; with the kinds of data it carries. What a page hears passes here.
#pragma once

#include <windows.h>

#include <span>

#include "core/PageDataKinds.h"
#include "platform/String.h"

struct PageEventRow {
    const wchar_t* function;  // the page function the statement calls
    const wchar_t* name;      // its first argument, for the functions that name an event; null: any
    unsigned carries;         // page_data kinds
    // The producer makes the statement for each page's level, leaving out below
    // full access what it carries; a statement made once for all is withheld there.
    bool textPerLevel;
};

std::span<const PageEventRow> PageEventRows();
// The row of 'statement', or null for a statement no row names.
const PageEventRow* FindPageEvent(const CString& statement);
// What a page at 'level' is told of 'statement', which was made for that level
// when 'madeForLevel'; empty when nothing. A statement no row names reaches only
// full access.
CString StatementForPage(const CString& statement, UINT level, bool madeForLevel);
