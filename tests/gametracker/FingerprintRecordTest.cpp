#include <nlohmann/json.hpp>

#include "common/Test.h"
#include "core/StringHelpers.h"
#include "plugins/gametracker/GameFingerprintDetails.h"

namespace {

nlohmann::json Parse(const CString& text) { return nlohmann::json::parse(ToUtf8(text.GetString(), text.GetLength())); }

TEST(FingerprintRecord, EmptyRecordDocumentAndHashes)
{
    const GameFingerprintDetails empty;
    EXPECT_EQ(empty.ToJSON(),
              L"{\"file\":{\"FileDescription\":null,\"FileVersion\":null,\"ProductName\":null,\"ProductVersion\":null,"
              L"\"LegalCopyright\":null,\"Filename\":null,\"CompanyName\":null,\"InternalName\":null,\"Comments\":null,"
              L"\"LegalTrademarks\":null,\"OriginalFilename\":\"\",\"IsPrivateBuild\":false,\"IsSpecialBuild\":false,"
              L"\"IsPreRelease\":false,\"IsDebug\":false,\"IsPatched\":false,\"Size\":0},"
              L"\"fileex\":{\"FullPath\":null},\"signature\":{\"Subject\":null,\"Issuer\":null},"
              L"\"process\":{\"CommandLine\":null,\"IntegrityLevel\":null,\"Is64Bit\":false,\"SteamId\":0},"
              L"\"game\":{\"GapiType\":null,\"Title\":null,\"Icon64\":null},"
              L"\"gameex\":{\"Width\":0,\"Height\":0,\"Flags\":0},"
              L"\"parent\":[],\"children\":[],\"siblings\":[],\"modules\":[]}");
    EXPECT_EQ(empty.HashesToJSON(),
              L"{\"Hash1\":\"7612b0819974c163fe6b569559774947\",\"Hash2\":\"90704da7d0a39444b91387c2ce36cea9\","
              L"\"Hash3\":\"658e0a7c7a310386b8f4ce808aa46d20\",\"Hash4\":\"e3dd48e30aa7bcf81a4d874772465bc6\","
              L"\"SteamId\":\"0\"}");
}

TEST(FingerprintRecord, FilledRecordWritesItsValuesInOrder)
{
    GameFingerprintDetails details;
    details.file.Filename = L"game.exe";
    details.file.Size = 5000000000;
    details.file.IsSpecialBuild = 0x20;
    details.process.SteamId = 123;
    details.gameex.Width = 4294967295u;
    details.modules.emplace_back(L"", L"game.exe");
    details.parent.emplace_back(L"LAUNCH.EXE", L"launcher.exe");
    const CString json = details.ToJSON();
    EXPECT_NE(json.Find(L"\"Filename\":\"game.exe\","), -1);
    EXPECT_NE(json.Find(L"\"IsSpecialBuild\":true,"), -1);
    EXPECT_NE(json.Find(L"\"Size\":5000000000}"), -1);
    EXPECT_NE(json.Find(L"\"Width\":4294967295,"), -1);
    EXPECT_NE(json.Find(L"\"parent\":[{\"Filename\":\"launcher.exe\",\"OriginalFilename\":\"LAUNCH.EXE\"}],"), -1);
    EXPECT_NE(json.Find(L"\"modules\":[{\"Filename\":\"game.exe\",\"OriginalFilename\":\"\"}]}"), -1);
    EXPECT_EQ(details.process.ToJSON(), L"\"CommandLine\":null,\"IntegrityLevel\":null,\"Is64Bit\":false,\"SteamId\":123");
    EXPECT_NE(details.HashesToJSON().Find(L",\"SteamId\":\"123\"}"), -1);
}

TEST(FingerprintRecord, TextsThatNeedEscapingParseBackEqual)
{
    GameFingerprintDetails details;
    details.game.Title = L"a \"quoted\" \\ path\twith\x01 and \x00e9t\x00e9 \x4e2d";
    details.game.GapiType = L"line\r\nbreak/slash";
    details.file.Comments = CString(L"\x08\x0c", 2);
    const CString json = details.ToJSON();
    EXPECT_NE(json.Find(L"path\\u0009with\\u0001 and"), -1) << json.GetString();
    EXPECT_NE(json.Find(L"\"line\\u000d\\u000abreak/slash\""), -1);
    EXPECT_NE(json.Find(L"\"Comments\":\"\\u0008\\u000c\""), -1);
    const auto parsed = Parse(json);
    EXPECT_EQ(parsed["game"]["Title"].get<std::string>(), ToUtf8(details.game.Title));
    EXPECT_EQ(parsed["game"]["GapiType"].get<std::string>(), ToUtf8(details.game.GapiType));
    // Hashes take the raw texts.
    EXPECT_EQ(details.GetHashInputs()[1], L"[\"line\r\nbreak/slash\",\"0\",null]");
}

TEST(FingerprintRecord, HashInputsTakeTheirValuesAndOnlyThose)
{
    GameFingerprintDetails details;
    details.file.Filename = L"g.exe";
    details.file.OriginalFilename = L"G.EXE";
    details.file.FileDescription = L"Game";
    details.file.LegalCopyright = L"(c)";
    details.file.CompanyName = L"Maker";
    details.signature.Subject = L"Signer";
    details.game.GapiType = L"D3D11";
    details.game.Icon64 = L"ab/cd+/";
    details.game.Title = L"not hashed";
    const auto inputs = details.GetHashInputs();
    EXPECT_EQ(inputs[0], L"[\"g.exe\",\"G.EXE\"]");
    EXPECT_EQ(inputs[1], L"[\"D3D11\",\"0\",\"Game\"]");
    EXPECT_EQ(inputs[2], L"[\"(c)\",\"Maker\",\"Signer\",null]");
    EXPECT_EQ(inputs[3], L"[\"ab\\/cd+\\/\"]");
    EXPECT_NE(details.ToJSON().Find(L"\"Icon64\":\"ab/cd+/\""), -1);

    const auto before = details.GetHashes();
    details.process.Is64Bit = 1;
    details.game.Title = L"changed";
    const auto after = details.GetHashes();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i] != after[i], i == 1) << i;
    GameFingerprintDetails only64;
    only64.process.Is64Bit = 1;
    EXPECT_EQ(only64.GetHashes()[1], L"ad9586e4832821e3f6ed3adda59de3bb");
}

} // namespace
