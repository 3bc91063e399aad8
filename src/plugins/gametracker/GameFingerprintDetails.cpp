#include "plugins/gametracker/GameFingerprintDetails.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>
#include <variant>

#include "core/MD5.h"
#include "core/StringHelpers.h"

namespace {

using Json = nlohmann::ordered_json;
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

template <class Part, size_t N> Json ToObject(const Part& part, const Member<Part> (&members)[N])
{
    Json object = Json::object();
    for (const Member<Part>& member : members) {
        Json& value = object[member.name];
        std::visit(
            [&](auto field) {
                using Value = std::remove_cvref_t<decltype(part.*field)>;
                if constexpr (std::is_same_v<Value, CString>) {
                    const CString& text = part.*field;
                    if (text.IsEmpty() && member.nullable) value = nullptr;
                    else value = ToUtf8(text.GetString(), text.GetLength());
                } else if constexpr (std::is_same_v<Value, Details::Flag>) {
                    value = (part.*field) != 0;
                } else {
                    value = part.*field;
                }
            },
            member.field);
    }
    return object;
}

CString Dump(const Json& json)
{
    // Lone surrogates have no UTF-8 form: they are written as U+FFFD.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return FromUtf8(text.c_str(), int(text.size()));
}

// A part's members without the enclosing braces.
CString Fragment(const Json& object)
{
    const CString text = Dump(object);
    return text.Mid(1, text.GetLength() - 2);
}

Json Related(const std::vector<Details::RelatedFile>& files)
{
    Json array = Json::array();
    for (const Details::RelatedFile& file : files) array.push_back(ToObject(file, kRelatedFileMembers));
    return array;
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

CString Details::File::ToJSON() const { return Fragment(ToObject(*this, kFileMembers)); }
CString Details::FileEx::ToJSON() const { return Fragment(ToObject(*this, kFileExMembers)); }
CString Details::DigitalSignature::ToJSON() const { return Fragment(ToObject(*this, kSignatureMembers)); }
CString Details::Process::ToJSON() const { return Fragment(ToObject(*this, kProcessMembers)); }
CString Details::Game::ToJSON() const { return Fragment(ToObject(*this, kGameMembers)); }
CString Details::GameEx::ToJSON() const { return Fragment(ToObject(*this, kGameExMembers)); }
CString Details::RelatedFile::ToJSON() const { return Fragment(ToObject(*this, kRelatedFileMembers)); }

CString GameFingerprintDetails::ToJSON() const
{
    Json document = Json::object();
    document["file"] = ToObject(file, kFileMembers);
    document["fileex"] = ToObject(fileex, kFileExMembers);
    document["signature"] = ToObject(signature, kSignatureMembers);
    document["process"] = ToObject(process, kProcessMembers);
    document["game"] = ToObject(game, kGameMembers);
    document["gameex"] = ToObject(gameex, kGameExMembers);
    document["parent"] = Related(parent);
    document["children"] = Related(children);
    document["siblings"] = Related(siblings);
    document["modules"] = Related(modules);
    return Dump(document);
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
    Json object = Json::object();
    const auto hashes = GetHashes();
    for (size_t i = 0; i < kHashCount; ++i)
        object["Hash" + std::to_string(i + 1)] = ToUtf8(hashes[i].GetString(), hashes[i].GetLength());
    object["SteamId"] = std::to_string(int32_t(process.SteamId));
    return Dump(object);
}
