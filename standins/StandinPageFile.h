// A page file: what a page would call on window.external, one call a line, for
// the browser stand-in to play when it is asked to load the file (an address
// ending in ".calls"). A line is "frame|name|argument|...", each argument
// "s:text", "i:number", "r:call" (the reply of the file's call of that
// number, counted from 0; "r:call+n" its text from the n-th character on, as a
// page cuts a prefix off) or "null"; empty lines and lines beginning with '#'
// are skipped. The text of an "s:" argument runs to the next '|' or the line's end.
// A line "while:text|frame|name|..." polls as a page does: its call is made
// again every 100 ms, for at most 30 s, while its reply is that text.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/String.h"
#include "platform/Variant.h"

namespace standin {

struct PageFileCall {
    CString frame;
    CString name;
    std::vector<Variant> arguments;
    std::vector<int> replyOf;    // per argument: the call whose reply it takes, or -1
    std::vector<int> replyFrom;  // per argument: the first character of that reply it takes
    bool polls = false;
    CString pollWhile;           // the reply that makes a polling call go again
};

// False for a line that holds no call.
bool ParsePageFileLine(const CString& line, PageFileCall& call);
// The calls of the file an address names ("file:///", a drive path with either
// slash, percent escapes undone); false when it is no ".calls" file or cannot be read.
bool ReadPageFile(const CString& address, std::vector<PageFileCall>& calls);
// A reply as the journal shows it: "VT_BSTR:text", "VT_BSTR:(null)", "VT_I4:n",
// "VT_BOOL:-1", "VT_NULL", "VT_EMPTY", else "VT_<number>".
CString DescribeReply(const VARIANT& reply);

} // namespace standin
