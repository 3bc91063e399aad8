#include "core/AddressForLog.h"

#include "core/StringHelpers.h"

namespace {

constexpr wchar_t kHidden[] = L"***";

bool IsSecretQueryName(const CString& name)
{
    for (const wchar_t* secret : {L"key", L"passphrase", L"streamid", L"password", L"token"})
        if (name.CompareNoCase(secret) == 0) return true;
    return false;
}

// The query from 'start' (just after '?') with every secret value hidden. Only
// '&' ends a value: a stream id may hold '#' and the like.
CString WithoutQuerySecrets(const CString& text, int start)
{
    CString out = text.Left(start);
    for (;;) {
        int end = text.Find(L'&', start);
        if (end < 0) end = text.GetLength();
        CString pair = text.Mid(start, end - start);
        const int equals = pair.Find(L'=');
        if (equals > 0 && IsSecretQueryName(pair.Left(equals))) pair = pair.Left(equals + 1) + kHidden;
        out += pair;
        if (end == text.GetLength()) return out;
        out += L'&';
        start = end + 1;
    }
}

// An rtmp address names its stream key as the last segment after the
// application ("/app/key", "/app/instance/key").
CString WithoutRtmpPathKey(const CString& text, int pathStart)
{
    int pathEnd = pathStart;
    while (pathEnd < text.GetLength() && text[pathEnd] != L'?' && text[pathEnd] != L'#') ++pathEnd;
    const int last = text.Left(pathEnd).ReverseFind(L'/');
    if (last <= pathStart || last + 1 == pathEnd) return text;
    return text.Left(last + 1) + kHidden + text.Mid(pathEnd);
}

} // namespace

CString AddressForLog(const wchar_t* address)
{
    CString text(address ? address : L"");
    const int scheme = text.Find(L"://");
    if (scheme > 0) {
        const int start = scheme + 3;
        int end = start;
        while (end < text.GetLength() && !wcschr(L"/?#\\", text[end])) ++end;
        const int at = text.Left(end).ReverseFind(L'@');
        if (at >= start) {
            text = text.Left(start) + text.Mid(at + 1);
            end -= at + 1 - start;
        }
        const int key = text.Find(L'+', start);
        if (key >= 0) text = text.Left(key) + L"+***";
        if (StartsWithNoCase(text, L"rtmp") && end < text.GetLength() && text[end] == L'/')
            text = WithoutRtmpPathKey(text, end);
        const int query = text.Find(L'?', start);
        if (query >= 0) text = WithoutQuerySecrets(text, query + 1);
    }
    return EscapeControlChars(text);
}
