#include "plugins/gametracker/GameFingerprintDetails.h"

#include <stdexcept>
#include <string_view>
#include <variant>

#include "core/MD5.h"
#include "core/StringHelpers.h"

namespace {

using Details = GameFingerprintDetails;

// One member of a part: its name in the document, the field, and whether an
// empty text is written as null.
template <class Part> struct Member {
    const char* name;
    std::variant<CString Part::*, Details::Flag Part::*, int64_t Part::*, uint32_t Part::*> field;
    bool nullable = false;
};
constexpr bool kNull = true;

// The members of each part in document order; the hash inputs read their texts
// through the same rows.
const Member<Details::File> kFileMembers[] = {
    {"FileDescription", &Details::File::FileDescription, kNull}, {"FileVersion", &Details::File::FileVersion, kNull},
    {"ProductName", &Details::File::ProductName, kNull},       {"ProductVersion", &Details::File::ProductVersion, kNull},
    {"LegalCopyright", &Details::File::LegalCopyright, kNull}, {"Filename", &Details::File::Filename, kNull},
    {"CompanyName", &Details::File::CompanyName, kNull},       {"InternalName", &Details::File::InternalName, kNull},
    {"Comments", &Details::File::Comments, kNull},             {"LegalTrademarks", &Details::File::LegalTrademarks, kNull},
    {"OriginalFilename", &Details::File::OriginalFilename},    {"IsPrivateBuild", &Details::File::IsPrivateBuild},
    {"IsSpecialBuild", &Details::File::IsSpecialBuild},        {"IsPreRelease", &Details::File::IsPreRelease},
    {"IsDebug", &Details::File::IsDebug},                      {"IsPatched", &Details::File::IsPatched},
    {"Size", &Details::File::Size},
};
const Member<Details::FileEx> kFileExMembers[] = {{"FullPath", &Details::FileEx::FullPath, kNull}};
const Member<Details::DigitalSignature> kSignatureMembers[] = {
    {"Subject", &Details::DigitalSignature::Subject, kNull}, {"Issuer", &Details::DigitalSignature::Issuer, kNull}};
const Member<Details::Process> kProcessMembers[] = {
    {"CommandLine", &Details::Process::CommandLine, kNull}, {"IntegrityLevel", &Details::Process::IntegrityLevel, kNull},
    {"Is64Bit", &Details::Process::Is64Bit},                {"SteamId", &Details::Process::SteamId},
};
const Member<Details::Game> kGameMembers[] = {
    {"GapiType", &Details::Game::GapiType, kNull}, {"Title", &Details::Game::Title, kNull},
    {"Icon64", &Details::Game::Icon64, kNull}};
const Member<Details::GameEx> kGameExMembers[] = {
    {"Width", &Details::GameEx::Width}, {"Height", &Details::GameEx::Height}, {"Flags", &Details::GameEx::Flags}};
const Member<Details::RelatedFile> kRelatedFileMembers[] = {
    {"Filename", &Details::RelatedFile::Filename, kNull}, {"OriginalFilename", &Details::RelatedFile::OriginalFilename}};

// A JSON string: backslash and double quote escaped, every control character
// as \u and four hexadecimal digits.
CString JsonString(const CString& text)
{
    CString written = L"\"";
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"' || c == L'\\') written.AppendChar(L'\\');
        if (c < 0x20) written.AppendFormat(L"\\u%04x", unsigned(c));
        else written.AppendChar(c);
    }
    written.AppendChar(L'"');
    return written;
}

// A part's members without the enclosing braces.
template <class Part, size_t N> CString Fragment(const Part& part, const Member<Part> (&members)[N])
{
    CString text;
    for (const Member<Part>& member : members) {
        if (!text.IsEmpty()) text.AppendChar(L',');
        text += JsonString(CString(member.name)) + L":";
        std::visit(
            [&](auto field) {
                using Value = std::remove_cvref_t<decltype(part.*field)>;
                const Value& value = part.*field;
                if constexpr (std::is_same_v<Value, CString>)
                    text += value.IsEmpty() && member.nullable ? CString(L"null") : JsonString(value);
                else if constexpr (std::is_same_v<Value, Details::Flag>)
                    text += value != 0 ? L"true" : L"false";
                else if constexpr (std::is_same_v<Value, int64_t>)
                    text.AppendFormat(L"%lld", (long long)value);
                else
                    text.AppendFormat(L"%u", unsigned(value));
            },
            member.field);
    }
    return text;
}

template <class Part, size_t N> CString Object(const Part& part, const Member<Part> (&members)[N])
{
    return L"{" + Fragment(part, members) + L"}";
}

CString Related(const std::vector<Details::RelatedFile>& files)
{
    CString array = L"[";
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) array.AppendChar(L',');
        array += Object(files[i], kRelatedFileMembers);
    }
    return array + L"]";
}

template <class Part, size_t N> const CString& TextOf(const Part& part, const Member<Part> (&members)[N], std::string_view name)
{
    for (const Member<Part>& member : members)
        if (name == member.name) return part.*std::get<CString Part::*>(member.field);
    throw std::logic_error("no such text member");
}

// null for an empty text, else the text in double quotes, unescaped.
CString Quoted(const CString& text) { return text.IsEmpty() ? CString(L"null") : L"\"" + text + L"\""; }

} // namespace

CString Details::File::ToJSON() const { return Fragment(*this, kFileMembers); }
CString Details::FileEx::ToJSON() const { return Fragment(*this, kFileExMembers); }
CString Details::DigitalSignature::ToJSON() const { return Fragment(*this, kSignatureMembers); }
CString Details::Process::ToJSON() const { return Fragment(*this, kProcessMembers); }
CString Details::Game::ToJSON() const { return Fragment(*this, kGameMembers); }
CString Details::GameEx::ToJSON() const { return Fragment(*this, kGameExMembers); }
CString Details::RelatedFile::ToJSON() const { return Fragment(*this, kRelatedFileMembers); }

CString GameFingerprintDetails::ToJSON() const
{
    return L"{\"file\":" + Object(file, kFileMembers) + L",\"fileex\":" + Object(fileex, kFileExMembers) +
           L",\"signature\":" + Object(signature, kSignatureMembers) + L",\"process\":" +
           Object(process, kProcessMembers) + L",\"game\":" + Object(game, kGameMembers) + L",\"gameex\":" +
           Object(gameex, kGameExMembers) + L",\"parent\":" + Related(parent) + L",\"children\":" +
           Related(children) + L",\"siblings\":" + Related(siblings) + L",\"modules\":" + Related(modules) + L"}";
}

std::array<CString, GameFingerprintDetails::kHashCount> GameFingerprintDetails::GetHashInputs() const
{
    const auto fileText = [&](const char* name) { return Quoted(TextOf(file, kFileMembers, name)); };
    const auto signer = [&](const char* name) { return Quoted(TextOf(signature, kSignatureMembers, name)); };
    const CString& icon = TextOf(game, kGameMembers, "Icon64");
    CString escapedIcon = icon;
    escapedIcon.Replace(L"/", L"\\/");
    return {
        L"[" + fileText("Filename") + L",\"" + TextOf(file, kFileMembers, "OriginalFilename") + L"\"]",
        L"[" + Quoted(TextOf(game, kGameMembers, "GapiType")) + (process.Is64Bit ? L",\"1\"," : L",\"0\",") +
            fileText("FileDescription") + L"]",
        L"[" + fileText("LegalCopyright") + L"," + fileText("CompanyName") + L"," + signer("Subject") + L"," +
            signer("Issuer") + L"]",
        icon.IsEmpty() ? CString(L"[null]") : L"[\"" + escapedIcon + L"\"]",
    };
}

std::array<CString, GameFingerprintDetails::kHashCount> GameFingerprintDetails::GetHashes() const
{
    std::array<CString, kHashCount> hashes;
    const auto inputs = GetHashInputs();
    for (size_t i = 0; i < kHashCount; ++i) {
        std::string bytes;
        if (FAILED(WideToUtf8(inputs[i], bytes)) || bytes.empty()) continue;
        BYTE digest[CMD5::kDigestSize];
        ComputeMD5(bytes.data(), bytes.size(), digest);
        for (BYTE b : digest) hashes[i].AppendFormat(L"%02x", b);
    }
    return hashes;
}

CString GameFingerprintDetails::HashesToJSON() const
{
    CString object = L"{";
    const auto hashes = GetHashes();
    for (size_t i = 0; i < kHashCount; ++i) object.AppendFormat(L"\"Hash%d\":\"%s\",", int(i + 1), hashes[i].GetString());
    object.AppendFormat(L"\"SteamId\":\"%d\"}", int32_t(process.SteamId));
    return object;
}
