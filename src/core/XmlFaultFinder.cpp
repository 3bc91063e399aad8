#include "core/XmlFaultFinder.h"

#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsNameStart(wchar_t c) { return iswalpha(c) || c == L'_' || c == L':' || c >= 0x80; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || iswdigit(c) || c == L'-' || c == L'.'; }

// The entities a document may use without declaring them.
bool IsPredefinedEntity(std::wstring_view name)
{
    return name == L"amp" || name == L"lt" || name == L"gt" || name == L"quot" || name == L"apos";
}

// Walks the text once, element by element, and stops at the first fault.
class XmlWalk {
public:
    explicit XmlWalk(std::wstring_view text) : m_text(text) {}

    bool Run(XmlFault& fault)
    {
        if (!m_text.empty() && m_text[0] == 0xFEFF) m_at = m_textStart = 1;  // a byte-order mark
        SkipBlanks();
        if (AtEnd()) return Fail(fault, L"it is empty", 0);
        if (Peek() != L'<') return Fail(fault, L"it is plain text, not XML", m_line);
        while (!AtEnd()) {
            if (Peek() == L'<') {
                if (!Markup(fault)) return m_failed;
            } else if (!Text(fault)) {
                return true;
            }
        }
        if (!m_open.empty())
            return Fail(fault, L"it is cut off: <" + CString(m_open.back().name.c_str()) + L"> is not closed",
                        m_open.back().line);
        if (!m_rootSeen) return Fail(fault, L"it holds no element", m_line);
        return false;
    }

    long RootLine()
    {
        while (!AtEnd()) {
            if (LooksAt(L"<!--")) {
                SkipPast(L"-->");
            } else if (LooksAt(L"<?")) {
                SkipPast(L"?>");
            } else if (LooksAt(L"<!")) {
                SkipPast(L">");
            } else if (Peek() == L'<' && m_at + 1 < m_text.size() && IsNameStart(m_text[m_at + 1])) {
                return m_line;
            } else {
                Advance();
            }
        }
        return 0;
    }

private:
    struct OpenElement {
        std::wstring name;
        long line;
    };

    bool AtEnd() const { return m_at >= m_text.size(); }
    wchar_t Peek() const { return m_text[m_at]; }
    bool LooksAt(std::wstring_view what) const { return m_text.substr(m_at, what.size()) == what; }
    void Advance()
    {
        if (m_text[m_at] == L'\n') ++m_line;
        ++m_at;
    }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Peek())) Advance();
    }
    // Moves past the next 'end'; false (at the text's end) when there is none.
    bool SkipPast(std::wstring_view end)
    {
        while (!AtEnd() && !LooksAt(end)) Advance();
        if (AtEnd()) return false;
        for (size_t i = 0; i < end.size(); ++i) Advance();
        return true;
    }
    // At "<?": whether the instruction is the XML declaration ("<?xml" and a blank
    // or "?>"), not one whose name only begins so ("<?xml-stylesheet").
    bool IsXmlDeclaration() const
    {
        if (m_text.size() < m_at + 5 || _wcsnicmp(m_text.data() + m_at + 2, L"xml", 3) != 0) return false;
        const size_t after = m_at + 5;
        return after == m_text.size() || IsBlank(m_text[after]) || m_text[after] == L'?';
    }
    // Whether the quote at 'at' follows an "=", as the opening quote of a value does.
    bool OpensAValue(size_t at) const
    {
        while (at > 0 && IsBlank(m_text[at - 1])) --at;
        return at > 0 && m_text[at - 1] == L'=';
    }
    std::wstring ReadName()
    {
        std::wstring name;
        if (AtEnd() || !IsNameStart(Peek())) return name;
        while (!AtEnd() && IsNameChar(Peek())) {
            name += Peek();
            Advance();
        }
        return name;
    }
    bool Fail(XmlFault& fault, const CString& words, long line)
    {
        fault.words = words;
        fault.line = line;
        m_failed = true;
        return true;
    }

    // A "&" at the walk's place: an entity or character reference, or a fault.
    bool Reference(XmlFault& fault)
    {
        const long line = m_line;
        const size_t start = m_at;
        Advance();
        std::wstring name;
        if (!AtEnd() && Peek() == L'#') {
            Advance();
            const bool hex = !AtEnd() && Peek() == L'x';
            if (hex) Advance();
            while (!AtEnd() && (hex ? iswxdigit(Peek()) : iswdigit(Peek()))) {
                name += Peek();
                Advance();
            }
            if (!name.empty() && !AtEnd() && Peek() == L';') {
                Advance();
                return false;
            }
        } else {
            name = ReadName();
            if (!name.empty() && !AtEnd() && Peek() == L';') {
                Advance();
                if (IsPredefinedEntity(name)) return false;
                const CString written(std::wstring(m_text.substr(start, m_at - start)).c_str());
                return Fail(fault, L"\"" + written + L"\" names no entity: write a lone \"&\" as &amp;", line);
            }
        }
        return Fail(fault, L"a \"&\" starts no entity: write a lone \"&\" as &amp;", line);
    }

    // Text between tags: blanks only outside the root element.
    bool Text(XmlFault& fault)
    {
        while (!AtEnd() && Peek() != L'<') {
            if (m_open.empty() && !IsBlank(Peek())) {
                if (m_rootSeen)
                    return !Fail(fault, L"something follows the end of its root element <" + m_rootName + L">",
                                 m_line);
                return !Fail(fault, L"text stands before its first element", m_line);
            }
            if (Peek() == L'&') {
                if (Reference(fault)) return false;
                continue;
            }
            Advance();
        }
        return true;
    }

    // Markup at a "<"; false when the walk ends here (a fault, or a declaration left to others).
    bool Markup(XmlFault& fault)
    {
        const long line = m_line;
        if (LooksAt(L"<?")) {
            if (IsXmlDeclaration() && m_at > m_textStart)
                return !Fail(fault, L"the <?xml ...?> declaration is not at the very start: nothing may stand before it",
                             line);
            return SkipPast(L"?>") || !Fail(fault, L"it is cut off in a \"<?\" instruction", line);
        }
        if (LooksAt(L"<!--")) return SkipPast(L"-->") || !Fail(fault, L"a comment is not closed", line);
        if (LooksAt(L"<![CDATA[")) return SkipPast(L"]]>") || !Fail(fault, L"a CDATA section is not closed", line);
        if (LooksAt(L"<!")) return false;  // a document type declaration: refused for itself
        if (LooksAt(L"</")) return EndTag(fault);
        return StartTag(fault);
    }

    bool EndTag(XmlFault& fault)
    {
        const long line = m_line;
        Advance();
        Advance();
        const std::wstring name = ReadName();
        SkipBlanks();
        const CString tag = L"</" + CString(name.c_str()) + L">";
        if (name.empty() || AtEnd() || Peek() != L'>')
            return !Fail(fault, AtEnd() ? L"it is cut off in the end tag " + tag : L"the end tag " + tag + L" is malformed",
                         line);
        Advance();
        if (m_open.empty()) return !Fail(fault, tag + L" closes no element", line);
        if (m_open.back().name != name) {
            CString words;
            words.Format(L"%s closes <%s>, opened on line %ld", tag.GetString(), m_open.back().name.c_str(),
                         m_open.back().line);
            return !Fail(fault, words, line);
        }
        m_open.pop_back();
        return true;
    }

    bool StartTag(XmlFault& fault)
    {
        const long line = m_line;
        Advance();
        const std::wstring name = ReadName();
        if (name.empty()) return !Fail(fault, L"a \"<\" starts no element: write it as &lt;", line);
        const CString element = L"<" + CString(name.c_str()) + L">";
        if (m_rootSeen && m_open.empty())
            return !Fail(fault, L"something follows the end of its root element <" + m_rootName + L">", line);
        std::set<std::wstring> attributes;
        for (;;) {
            const bool separated = !AtEnd() && IsBlank(Peek());
            SkipBlanks();
            if (AtEnd()) return !Fail(fault, L"it is cut off in the start tag " + element, line);
            if (LooksAt(L"/>") || Peek() == L'>') {
                const bool empty = Peek() == L'/';
                Advance();
                if (empty) Advance();
                if (!m_rootSeen) m_rootName = name.c_str();
                m_rootSeen = true;
                if (!empty) m_open.push_back({name, line});
                return true;
            }
            const long attributeLine = m_line;
            const std::wstring attribute = ReadName();
            if (attribute.empty() || !separated)
                return !Fail(fault, L"the start tag " + element + L" is malformed", attributeLine);
            const CString quotedName = CString(attribute.c_str());
            if (!attributes.insert(attribute).second)
                return !Fail(fault, L"the attribute " + quotedName + L" is given twice", attributeLine);
            SkipBlanks();
            if (AtEnd() || Peek() != L'=')
                return !Fail(fault, L"the attribute " + quotedName + L" has no value", attributeLine);
            Advance();
            SkipBlanks();
            if (AtEnd() || (Peek() != L'"' && Peek() != L'\''))
                return !Fail(fault, L"the value of " + quotedName + L" has no quotes around it", m_line);
            if (!AttributeValue(fault, quotedName)) return false;
        }
    }

    // A quoted value at its opening quote; false at a fault.
    bool AttributeValue(XmlFault& fault, const CString& attribute)
    {
        const wchar_t quote = Peek();
        const long line = m_line;
        Advance();
        const size_t start = m_at;
        while (!AtEnd() && Peek() != quote) {
            if (Peek() == L'<') {
                // A quote never closed runs on over its line, or up to the value of
                // an attribute of a later tag: that is the fault to name, not the "<".
                const size_t next = m_text.find(quote, m_at);
                if (next == std::wstring_view::npos || OpensAValue(next) ||
                    m_text.substr(start, m_at - start).find(L'\n') != std::wstring_view::npos)
                    break;
                return !Fail(fault, L"a \"<\" stands in the value of " + attribute + L": write it as &lt;", m_line);
            }
            if (Peek() == L'&') {
                if (Reference(fault)) return false;
                continue;
            }
            Advance();
        }
        if (AtEnd() || Peek() != quote)
            return !Fail(fault, L"the quoted value of " + attribute + L" is not closed", line);
        Advance();
        return true;
    }

    std::wstring_view m_text;
    size_t m_at = 0;
    size_t m_textStart = 0;  // past a byte-order mark
    long m_line = 1;
    std::vector<OpenElement> m_open;
    bool m_rootSeen = false;
    CString m_rootName;
    bool m_failed = false;
};

} // namespace

bool FindXmlFault(std::wstring_view text, XmlFault& fault)
{
    return XmlWalk(text).Run(fault);
}

long RootElementLine(std::wstring_view text)
{
    return XmlWalk(text).RootLine();
}
