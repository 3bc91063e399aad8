// Building a separated list of texts, such as the comma-separated item ids that
// pages and scenes exchange.
#pragma once

#include "platform/String.h"

// Appends the entry to the list, with the separator when the list is not empty.
inline void AppendToList(CString& list, const wchar_t* entry, wchar_t separator = L',')
{
    if (!list.IsEmpty()) list += CString(separator);
    list += entry;
}
