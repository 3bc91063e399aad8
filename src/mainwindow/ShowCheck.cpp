#include "mainwindow/ShowCheck.h"

#include <algorithm>

namespace {

constexpr wchar_t kSpace[] = L" \t\r\n";
constexpr wchar_t kNameEnds[] = L" \t\r\n/>";

// The attribute of the tag opened at 'open' whose name or value holds 'at', or
// the first one after it; none when 'at' is past the tag's last attribute.
std::wstring_view AttributeAt(std::wstring_view text, size_t open, size_t at)
{
    const size_t tagEnd = text.find(L'>', open);
    if (tagEnd == text.npos || at >= tagEnd) return {};
    for (size_t cursor = text.find_first_of(kNameEnds, open + 1); cursor < tagEnd;) {
        const size_t nameFrom = text.find_first_not_of(kSpace, cursor);
        if (nameFrom >= tagEnd || text[nameFrom] == L'/') return {};
        const size_t equals = text.find(L'=', nameFrom);
        if (equals >= tagEnd) return {};
        const size_t close = text.find(L'"', equals + 2);
        const size_t valueEnd = std::min(close, tagEnd);
        if (at <= valueEnd) return text.substr(nameFrom, equals - nameFrom);
        cursor = valueEnd + 1;
    }
    return {};
}

} // namespace

void ShowCheck::AskAfterChanges(uint64_t changesNoted)
{
    if (changesNoted != (m_running ? m_begunAt : m_checkedThrough)) m_owed = true;
}

bool ShowCheck::BeginOwed(uint64_t changesNoted)
{
    if (m_running || !m_owed) return false;
    m_owed = false;
    m_running = true;
    m_begunAt = changesNoted;
    return true;
}

void ShowCheck::End(uint64_t before, uint64_t after)
{
    m_running = false;
    // With no other change while it ran, the round saw the show as it stands,
    // its own note included; else the changes since it began are still owed one.
    m_checkedThrough = before == m_begunAt ? after : m_begunAt;
}

std::wstring ShowCheck::NameWhereTheyPart(std::wstring_view kept, std::wstring_view made)
{
    size_t at = 0;
    while (at < kept.size() && at < made.size() && kept[at] == made[at]) ++at;
    if (at && kept[at - 1] == L'<') --at;  // two tags that part after their '<'
    // An element one text has and the other not begins at the place (the one
    // that is no end tag names it); else the place is inside the tag or the
    // content of the element opened before it (attribute values hold no '<' or
    // '>': they are written as entities).
    const auto opensAt = [at](std::wstring_view text) {
        return at + 1 < text.size() && text[at] == L'<' && text[at + 1] != L'/';
    };
    const std::wstring_view text = opensAt(made) ? made : kept;
    const bool newElement = opensAt(text);
    const size_t open = newElement ? at : at ? text.rfind(L'<', at - 1) : text.npos;
    if (open == text.npos || open + 1 >= text.size()) return L"the scene";
    const size_t nameFrom = text[open + 1] == L'/' ? open + 2 : open + 1;
    const size_t nameTo = std::min(text.find_first_of(kNameEnds, nameFrom), text.size());
    const std::wstring element(text.substr(nameFrom, nameTo - nameFrom));
    if (newElement) return element;
    // The text made names an attribute the road added, the one kept one it took away.
    std::wstring_view attribute = AttributeAt(made, open, at);
    if (attribute.empty()) attribute = AttributeAt(kept, open, at);
    return attribute.empty() ? element : element + L" " + std::wstring(attribute);
}
