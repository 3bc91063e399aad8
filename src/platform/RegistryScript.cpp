#include "platform/RegistryScript.h"

#include <string>

#include <cwctype>
#include <memory>
#include <vector>

#include "platform/Handles.h"
#include "platform/HResult.h"
#include "platform/String.h"

namespace {

constexpr HRESULT kScriptError = DISP_E_EXCEPTION;

enum class Mark { None, NoRemove, ForceRemove, Delete };

struct Node {
    bool isValue = false;        // "val name = ..." rather than a key
    Mark mark = Mark::None;
    CString name;
    bool hasData = false;
    wchar_t type = L's';         // 's' text, 'd' number
    CString data;
    std::vector<Node> children;
};

struct Root {
    HKEY key;
    std::vector<Node> children;
};

struct Token {
    CString text;
    bool quoted = false;
    bool Is(const wchar_t* word) const { return !quoted && text.CompareNoCase(word) == 0; }
};

// Splits the script into words, quoted texts and the marks { } =, with the
// replacements made inside each.
class Tokenizer {
public:
    Tokenizer(const wchar_t* script, std::span<const RegistryReplacement> replacements)
        : m_at(script), m_replacements(replacements)
    {
    }

    HRESULT Next(Token& token, bool& atEnd)
    {
        while (*m_at && iswspace(*m_at)) ++m_at;
        atEnd = *m_at == 0;
        if (atEnd) return S_OK;
        token = Token();
        CString raw;
        if (*m_at == L'=') {
            token.text = CString(*m_at++);
            return S_OK;
        }
        if (*m_at == L'\'') {
            token.quoted = true;
            for (++m_at;; ++m_at) {
                if (!*m_at) return kScriptError;
                if (*m_at == L'\'') {
                    if (m_at[1] != L'\'') break;
                    ++m_at;
                }
                raw += *m_at;
            }
            ++m_at;
        } else {
            // Braces stand apart as in the layout above, so "{GUID}" is one name.
            while (*m_at && !iswspace(*m_at) && *m_at != L'=') raw += *m_at++;
        }
        return Replace(raw, token.text);
    }

private:
    HRESULT Replace(const CString& raw, CString& out) const
    {
        for (int i = 0; i < raw.GetLength(); ++i) {
            if (raw[i] != L'%') {
                out += raw[i];
                continue;
            }
            const int close = raw.Find(L'%', i + 1);
            if (close < 0) return kScriptError;
            const CString name = raw.Mid(i + 1, close - i - 1);
            i = close;
            if (name.IsEmpty()) {
                out += L'%';
                continue;
            }
            const RegistryReplacement* found = nullptr;
            for (const auto& replacement : m_replacements)
                if (name.CompareNoCase(replacement.name) == 0) found = &replacement;
            if (!found) return kScriptError;
            out += found->value;
        }
        return S_OK;
    }

    const wchar_t* m_at;
    std::span<const RegistryReplacement> m_replacements;
};

class Parser {
public:
    Parser(const wchar_t* script, std::span<const RegistryReplacement> replacements) : m_tokens(script, replacements) {}

    HRESULT ParseRoots(std::vector<Root>& roots)
    {
        for (;;) {
            RETURN_IF_FAILED(Advance());
            if (m_atEnd) return S_OK;
            Root root{RootKey(m_token), {}};
            RETURN_HR_IF(kScriptError, !root.key);
            RETURN_IF_FAILED(Advance());
            RETURN_HR_IF(kScriptError, m_atEnd || !m_token.Is(L"{"));
            RETURN_IF_FAILED(Advance());
            RETURN_IF_FAILED(ParseBlock(root.children));
            roots.push_back(std::move(root));
        }
    }

private:
    static HKEY RootKey(const Token& token)
    {
        static const struct { const wchar_t* name; HKEY key; } kRoots[] = {
            {L"HKCR", HKEY_CLASSES_ROOT}, {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
            {L"HKCU", HKEY_CURRENT_USER}, {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {L"HKLM", HKEY_LOCAL_MACHINE}, {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
            {L"HKU", HKEY_USERS}, {L"HKEY_USERS", HKEY_USERS},
        };
        for (const auto& root : kRoots)
            if (token.Is(root.name)) return root.key;
        return nullptr;
    }

    HRESULT Advance() { return m_tokens.Next(m_token, m_atEnd); }

    // Entries up to and including the closing brace; the current token is the first entry's.
    HRESULT ParseBlock(std::vector<Node>& nodes)
    {
        for (;;) {
            RETURN_HR_IF(kScriptError, m_atEnd);
            if (m_token.Is(L"}")) return Advance();
            Node node;
            RETURN_IF_FAILED(ParseEntry(node));
            nodes.push_back(std::move(node));
        }
    }

    HRESULT ParseEntry(Node& node)
    {
        if (m_token.Is(L"val")) {
            node.isValue = true;
            RETURN_IF_FAILED(Advance());
        } else if (m_token.Is(L"NoRemove") || m_token.Is(L"ForceRemove") || m_token.Is(L"Delete")) {
            node.mark = m_token.Is(L"NoRemove") ? Mark::NoRemove
                      : m_token.Is(L"ForceRemove") ? Mark::ForceRemove : Mark::Delete;
            RETURN_IF_FAILED(Advance());
        }
        RETURN_HR_IF(kScriptError, m_atEnd || (!m_token.quoted && (m_token.Is(L"{") || m_token.Is(L"}") ||
                                                                    m_token.Is(L"="))));
        node.name = m_token.text;
        RETURN_IF_FAILED(Advance());
        if (!m_atEnd && m_token.Is(L"=")) {
            RETURN_IF_FAILED(Advance());
            RETURN_HR_IF(kScriptError, m_atEnd || !(m_token.Is(L"s") || m_token.Is(L"d")));
            node.type = wchar_t(towlower(m_token.text[0]));
            RETURN_IF_FAILED(Advance());
            RETURN_HR_IF(kScriptError, m_atEnd);
            node.hasData = true;
            node.data = m_token.text;
            RETURN_IF_FAILED(Advance());
        }
        RETURN_HR_IF(kScriptError, node.isValue && !node.hasData);
        if (!node.isValue && !m_atEnd && m_token.Is(L"{")) {
            RETURN_IF_FAILED(Advance());
            RETURN_IF_FAILED(ParseBlock(node.children));
        }
        return S_OK;
    }

    Tokenizer m_tokens;
    Token m_token;
    bool m_atEnd = false;
};

HRESULT FromStatus(LSTATUS status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status); }

HRESULT DeleteTree(HKEY parent, const CString& name)
{
    // Removes the key itself with everything below it.
    const LSTATUS status = RegDeleteTreeW(parent, name);
    return status == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(status);
}

HRESULT SetValue(HKEY key, const Node& node)
{
    const wchar_t* valueName = node.isValue ? node.name.GetString() : nullptr;
    if (node.type == L'd') {
        const DWORD number = DWORD(wcstoul(node.data, nullptr, 0));
        return FromStatus(RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                         sizeof(number)));
    }
    return FromStatus(RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(node.data.GetString()),
                                     DWORD((node.data.GetLength() + 1) * sizeof(wchar_t))));
}

HRESULT Register(HKEY parent, const std::vector<Node>& nodes)
{
    for (const Node& node : nodes) {
        if (node.isValue) {
            RETURN_IF_FAILED(SetValue(parent, node));
            continue;
        }
        if (node.mark == Mark::Delete || node.mark == Mark::ForceRemove) RETURN_IF_FAILED(DeleteTree(parent, node.name));
        if (node.mark == Mark::Delete) continue;
        UniqueRegKey key;
        RETURN_IF_FAILED(FromStatus(RegCreateKeyExW(parent, node.name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                    KEY_READ | KEY_WRITE, nullptr, key.Put(), nullptr)));
        if (node.hasData) RETURN_IF_FAILED(SetValue(key.Get(), node));
        RETURN_IF_FAILED(Register(key.Get(), node.children));
    }
    return S_OK;
}

// Removes what the entries wrote: a key without NoRemove goes once nothing the
// script does not know of is left below it; ForceRemove keys go whole.
HRESULT Unregister(HKEY parent, const std::vector<Node>& nodes)
{
    for (const Node& node : nodes) {
        if (node.isValue) {
            const LSTATUS status = RegDeleteValueW(parent, node.name);
            if (status != ERROR_FILE_NOT_FOUND) RETURN_IF_FAILED(FromStatus(status));
            continue;
        }
        if (node.mark == Mark::Delete) continue;
        if (node.mark == Mark::ForceRemove) {
            RETURN_IF_FAILED(DeleteTree(parent, node.name));
            continue;
        }
        UniqueRegKey key;
        const LSTATUS opened = RegOpenKeyExW(parent, node.name, 0, KEY_READ | KEY_WRITE, key.Put());
        if (opened == ERROR_FILE_NOT_FOUND) continue;
        RETURN_IF_FAILED(FromStatus(opened));
        RETURN_IF_FAILED(Unregister(key.Get(), node.children));
        if (node.mark == Mark::NoRemove) continue;
        DWORD subKeys = 0;
        RETURN_IF_FAILED(FromStatus(RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr)));
        key.Reset();
        if (subKeys == 0) RETURN_IF_FAILED(DeleteTree(parent, node.name));
    }
    return S_OK;
}

} // namespace

HRESULT RunRegistryScript(const wchar_t* script, bool doRegister, std::span<const RegistryReplacement> replacements)
{
    RETURN_HR_IF(E_INVALIDARG, !script);
    return ComBoundary([&] {
        std::vector<Root> roots;
        RETURN_IF_FAILED(Parser(script, replacements).ParseRoots(roots));
        for (const Root& root : roots)
            RETURN_IF_FAILED(doRegister ? Register(root.key, root.children) : Unregister(root.key, root.children));
        return S_OK;
    });
}

HRESULT RunRegistryResource(HMODULE module, UINT resourceId, bool doRegister,
                            std::span<const RegistryReplacement> replacements)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
    RETURN_LAST_ERROR_IF(!found);
    HGLOBAL loaded = LoadResource(module, found);
    RETURN_LAST_ERROR_IF(!loaded);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    RETURN_HR_IF(E_FAIL, !bytes);
    return ComBoundary([&] {
        const CString script(std::string(bytes, size).c_str());
        wchar_t path[MAX_PATH * 2] = {};
        const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
        RETURN_LAST_ERROR_IF(length == 0 || length >= std::size(path));
        std::vector<RegistryReplacement> all(replacements.begin(), replacements.end());
        all.push_back({L"MODULE", path});
        return RunRegistryScript(script, doRegister, all);
    });
}
