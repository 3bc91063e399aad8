#include "core/AddressForLog.h"

#include "core/StringHelpers.h"

CString AddressForLog(const wchar_t* address)
{
    CString text(address ? address : L"");
    const int scheme = text.Find(L"://");
    if (scheme > 0) {
        const int start = scheme + 3;
        int end = start;
        while (end < text.GetLength() && !wcschr(L"/?#\\", text[end])) ++end;
        const int at = text.Left(end).ReverseFind(L'@');
        if (at >= start) text = text.Left(start) + text.Mid(at + 1);
        const int key = text.Find(L'+', start);
        if (key >= 0) text = text.Left(key) + L"+***";
    }
    return EscapeControlChars(text);
}
