#include "standins/StandinPageFile.h"

#include <fstream>
#include <sstream>
#include <string>

#include "core/StringHelpers.h"

namespace standin {

namespace {

CString UndoPercentEscapes(const CString& text)
{
    std::string bytes;
    const std::string narrow = ToUtf8(text.GetString());
    for (size_t i = 0; i < narrow.size(); ++i) {
        if (narrow[i] == '%' && i + 2 < narrow.size() && isxdigit(static_cast<unsigned char>(narrow[i + 1])) &&
            isxdigit(static_cast<unsigned char>(narrow[i + 2]))) {
            bytes += char(std::stoi(narrow.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += narrow[i];
        }
    }
    return FromUtf8(bytes.c_str(), int(bytes.size()));
}

} // namespace

bool ParsePageFileLine(const CString& line, PageFileCall& call)
{
    CString text = line;
    text.TrimRight(L"\r\n");
    if (text.IsEmpty() || text[0] == L'#') return false;
    call.polls = StringStartsWith(text, L"while:");
    if (call.polls) {
        const int bar = text.Find(L'|');
        if (bar < 0) return false;
        call.pollWhile = text.Mid(6, bar - 6);
        text = text.Mid(bar + 1);
    }
    std::vector<CString> fields;
    SplitToVector(fields, text, L'|');
    if (fields.size() < 2 || fields[1].IsEmpty()) return false;
    call.frame = fields[0];
    call.name = fields[1];
    call.arguments.clear();
    call.replyOf.clear();
    call.replyFrom.clear();
    for (size_t i = 2; i < fields.size(); ++i) {
        const CString& field = fields[i];
        const bool fromReply = StringStartsWith(field, L"r:");
        wchar_t* end = nullptr;
        call.replyOf.push_back(fromReply ? int(wcstol(field.GetString() + 2, &end, 10)) : -1);
        call.replyFrom.push_back(fromReply && *end == L'+' ? int(wcstol(end + 1, nullptr, 10)) : 0);
        if (StringStartsWith(field, L"s:") || call.replyOf.back() >= 0) call.arguments.emplace_back(field.Mid(2));
        else if (StringStartsWith(field, L"i:")) call.arguments.emplace_back(int32_t(wcstol(field.Mid(2), nullptr, 10)));
        else {
            Variant null;
            null.vt = VT_NULL;
            call.arguments.push_back(null);
        }
    }
    return true;
}

bool ReadPageFile(const CString& address, std::vector<PageFileCall>& calls)
{
    CString path = UndoPercentEscapes(address);
    if (StringStartsWith(path, L"file:///")) path = path.Mid(8);
    if (path.GetLength() < 6 || path.Right(6).CompareNoCase(L".calls") != 0) return false;
    path.Replace(L"/", L"\\");
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file) return false;
    calls.clear();
    std::string line;
    while (std::getline(file, line)) {
        PageFileCall call;
        if (ParsePageFileLine(FromUtf8(line.c_str(), int(line.size())), call)) calls.push_back(std::move(call));
    }
    return true;
}

CString DescribeReply(const VARIANT& reply)
{
    switch (reply.vt) {
    case VT_BSTR: return reply.bstrVal ? L"VT_BSTR:" + CString(reply.bstrVal) : CString(L"VT_BSTR:(null)");
    case VT_I4: return FormatString(L"VT_I4:%d", int(reply.lVal));
    case VT_BOOL: return FormatString(L"VT_BOOL:%d", int(reply.boolVal));
    case VT_NULL: return L"VT_NULL";
    case VT_EMPTY: return L"VT_EMPTY";
    default: return FormatString(L"VT_%u", unsigned(reply.vt));
    }
}

} // namespace standin
