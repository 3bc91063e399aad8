#include "common/Test.h"

#include <windows.h>

#include <cstdlib>

#include "core/KRRegParser.h"
#include "platform/BStr.h"

namespace {

// Every test works below a key of its own under the current user, removed afterwards.
class KRRegParserTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path.Format(L"Software\\CorvixMavrenTests\\RegParser-%u", GetCurrentProcessId());
        HRESULT hr = E_FAIL;
        m_parser = std::make_unique<CKRRegParser>(HKEY_CURRENT_USER, m_path, &hr);
        ASSERT_EQ(hr, S_OK);
    }
    void TearDown() override
    {
        m_parser.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenTests");
    }

    // The stored value as the registry has it, read past the parser.
    bool RawValue(const wchar_t* subKey, const wchar_t* name, DWORD& type, std::string& data)
    {
        const CString path = subKey ? m_path + L"\\" + subKey : m_path;
        BYTE buffer[512];
        DWORD size = sizeof(buffer);
        if (RegGetValueW(HKEY_CURRENT_USER, path, name, RRF_RT_ANY | RRF_NOEXPAND, &type, buffer, &size)) return false;
        data.assign(reinterpret_cast<char*>(buffer), size);
        return true;
    }
    void WriteRaw(const wchar_t* name, DWORD type, const void* data, DWORD size)
    {
        UniqueRegKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, m_path, 0, KEY_SET_VALUE, key.Put()), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
    static std::string Wide(const wchar_t* text, size_t units)
    {
        return std::string(reinterpret_cast<const char*>(text), units * sizeof(wchar_t));
    }

    CString m_path;
    std::unique_ptr<CKRRegParser> m_parser;
};

TEST_F(KRRegParserTest, NumbersRoundTripWithTheirRegistryTypes)
{
    CKRRegParser& reg = *m_parser;
    ASSERT_EQ(reg.WriteDWORD(L"dword", 0xDEADBEEF), S_OK);
    ASSERT_EQ(reg.WriteInt(L"int", -1), S_OK);
    ASSERT_EQ(reg.WriteInt(L"long", -7L), S_OK);
    ASSERT_EQ(reg.WriteUInt64(L"qword", 0x1122334455667788ull), S_OK);
    ASSERT_EQ(reg.WriteInt64(L"int64", -5), S_OK);

    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue(nullptr, L"int", type, data));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(data, std::string(4, '\xff'));
    ASSERT_TRUE(RawValue(nullptr, L"qword", type, data));
    EXPECT_EQ(type, DWORD(REG_QWORD));
    EXPECT_EQ(data, std::string("\x88\x77\x66\x55\x44\x33\x22\x11", 8));

    DWORD dword = 0;
    int i = 0;
    long l = 0;
    UINT64 qword = 0;
    INT64 int64 = 0;
    EXPECT_EQ(reg.ReadDWORD(L"dword", dword, 1), S_OK);
    EXPECT_EQ(dword, 0xDEADBEEFu);
    EXPECT_EQ(reg.ReadInt(L"int", i, 1), S_OK);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(reg.ReadInt(L"long", l, 1L), S_OK);
    EXPECT_EQ(l, -7L);
    EXPECT_EQ(reg.ReadUInt64(L"qword", qword, 1), S_OK);
    EXPECT_EQ(qword, 0x1122334455667788ull);
    EXPECT_EQ(reg.ReadInt64(L"int64", int64, 1), S_OK);
    EXPECT_EQ(int64, -5);
}

TEST_F(KRRegParserTest, FloatingPointValuesAreStoredAsText)
{
    CKRRegParser& reg = *m_parser;
    ASSERT_EQ(reg.WriteDouble(L"half", 0.5), S_OK);
    ASSERT_EQ(reg.WriteFloat(L"tenth", 0.1f), S_OK);
    CString text;
    EXPECT_EQ(reg.ReadString(L"half", text, nullptr), S_OK);
    EXPECT_EQ(text, L"5.000000000e-01");
    EXPECT_EQ(reg.ReadString(L"tenth", text, nullptr), S_OK);
    EXPECT_EQ(text, L"1.000000015e-01");

    double d = 0;
    float f = 0;
    EXPECT_EQ(reg.ReadDouble(L"half", d, 9), S_OK);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(reg.ReadFloat(L"tenth", f, 9), S_OK);
    EXPECT_EQ(f, 0.1f);

    ASSERT_EQ(reg.WriteString(L"word", L"abc"), S_OK);
    EXPECT_EQ(reg.ReadDouble(L"word", d, 9), S_OK);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(reg.ReadDouble(L"missing", d, 9), S_FALSE);
    EXPECT_EQ(d, 9.0);
    ASSERT_EQ(reg.WriteDWORD(L"number", 3), S_OK);
    EXPECT_EQ(reg.ReadFloat(L"number", f, 2.5f), S_FALSE);
    EXPECT_EQ(f, 2.5f);
}

TEST_F(KRRegParserTest, MissingOrMistypedValuesGiveTheDefault)
{
    CKRRegParser& reg = *m_parser;
    ASSERT_EQ(reg.WriteString(L"text", L"12"), S_OK);
    ASSERT_EQ(reg.WriteDWORD(L"dword", 12), S_OK);
    const BYTE threeBytes[] = {1, 2, 3};
    WriteRaw(L"short", REG_BINARY, threeBytes, 3);
    WriteRaw(L"shortDword", REG_DWORD, threeBytes, 3);

    DWORD dword = 0;
    for (const wchar_t* name : {L"text", L"short", L"shortDword", L"missing", L"qwordless"}) {
        EXPECT_EQ(reg.ReadDWORD(name, dword, 42), S_FALSE) << name;
        EXPECT_EQ(dword, 42u) << name;
    }
    UINT64 qword = 0;
    EXPECT_EQ(reg.ReadUInt64(L"dword", qword, 43), S_FALSE);
    EXPECT_EQ(qword, 43u);
    CString text(L"stale");
    EXPECT_EQ(reg.ReadString(L"dword", text, L"fallback"), S_FALSE);
    EXPECT_EQ(text, L"fallback");
    EXPECT_EQ(reg.ReadString(L"missing", text, nullptr), S_FALSE);
    EXPECT_EQ(text, L"");

    BStr bstr;
    EXPECT_EQ(reg.ReadBSTR(L"missing", bstr.Put(), L"given"), S_OK);
    EXPECT_EQ(bstr.ToString(), L"given");
    EXPECT_EQ(reg.ReadBSTR(L"text", bstr.Put(), L"given"), S_OK);
    EXPECT_EQ(bstr.ToString(), L"12");
    EXPECT_EQ(reg.ReadBSTR(L"text", nullptr, L"given"), E_POINTER);
}

TEST_F(KRRegParserTest, TextsEndInsideTheirBuffer)
{
    CKRRegParser& reg = *m_parser;
    const wchar_t embedded[] = L"ab\0cd";
    WriteRaw(L"embedded", REG_SZ, embedded, sizeof(embedded));
    WriteRaw(L"unterminated", REG_SZ, L"abcXXXX", 3 * sizeof(wchar_t));
    WriteRaw(L"oddLength", REG_SZ, L"abcdXXX", 7);
    WriteRaw(L"empty", REG_SZ, L"", 0);
    const wchar_t expandable[] = L"%TEMP%\\x";
    WriteRaw(L"expand", REG_EXPAND_SZ, expandable, sizeof(expandable));
    WriteRaw(L"expandUnterminated", REG_EXPAND_SZ, L"%TEMP%XXX", 6 * sizeof(wchar_t));

    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH), 0u);
    struct Case { const wchar_t* name; CString expected; };
    const Case cases[] = {
        {L"embedded", L"ab"}, {L"unterminated", L"abc"}, {L"oddLength", L"abc"}, {L"empty", L""},
        {L"expand", CString(temp) + L"\\x"}, {L"expandUnterminated", temp},
    };
    for (const Case& c : cases) {
        CString text(L"stale");
        EXPECT_EQ(reg.ReadString(c.name, text, L"default"), S_OK) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }

    ASSERT_EQ(reg.WriteString(L"written", L"xyz"), S_OK);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue(nullptr, L"written", type, data));
    EXPECT_EQ(data, Wide(L"xyz", 4));  // with its terminating zero
}

TEST_F(KRRegParserTest, ValueNamesWithASubKeyPath)
{
    CKRRegParser& reg = *m_parser;
    ASSERT_EQ(reg.WriteDWORD(L"a\\b\\c", 5), S_OK);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue(L"a\\b", L"c", type, data));
    EXPECT_EQ(data, std::string("\x05\0\0\0", 4));
    DWORD value = 0;
    EXPECT_EQ(reg.ReadDWORD(L"a\\b\\c", value, 0), S_OK);
    EXPECT_EQ(value, 5u);

    // A read creates the missing sub-key and gives the default.
    EXPECT_EQ(reg.ReadDWORD(L"x\\y\\v", value, 9), S_FALSE);
    EXPECT_EQ(value, 9u);
    UniqueRegKey created;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, m_path + L"\\x\\y", 0, KEY_READ, created.Put()), ERROR_SUCCESS);

    EXPECT_EQ(reg.DeleteValue(L"a\\b\\c"), S_OK);
    EXPECT_EQ(reg.DeleteValue(L"a\\b\\c"), HRESULT(0x80070002));
}

TEST_F(KRRegParserTest, GeometryRoundTrips)
{
    CKRRegParser& reg = *m_parser;
    WINDOWPLACEMENT placement = {sizeof(WINDOWPLACEMENT), 2, 3, {-4, 5}, {6, -7}, {8, 9, 1010, 1111}};
    ASSERT_EQ(reg.WriteWindowPlacement(L"w", placement), S_OK);
    const SIZE size = {640, 360};
    ASSERT_EQ(reg.WriteSize(L"s", size), S_OK);

    for (const wchar_t* name : {L"wFlags", L"wNormalPosLeft", L"wNormalPosTop", L"wNormalPosRight",
                                L"wNormalPosBottom", L"wShowCmd", L"wMaxPosX", L"wMaxPosY", L"wMinPosX", L"wMinPosY",
                                L"sCX", L"sCY"}) {
        DWORD type = 0;
        std::string data;
        EXPECT_TRUE(RawValue(nullptr, name, type, data) && type == REG_DWORD) << name;
    }

    WINDOWPLACEMENT read = {};
    ASSERT_EQ(reg.ReadWindowPlacement(L"w", read), S_OK);
    EXPECT_EQ(read.length, 0u);  // not stored
    EXPECT_EQ(read.flags, 2u);
    EXPECT_EQ(read.showCmd, 3u);
    EXPECT_EQ(read.ptMinPosition.x, -4);
    EXPECT_EQ(read.ptMinPosition.y, 5);
    EXPECT_EQ(read.ptMaxPosition.x, 6);
    EXPECT_EQ(read.ptMaxPosition.y, -7);
    EXPECT_TRUE(EqualRect(&read.rcNormalPosition, &placement.rcNormalPosition));
    SIZE readSize = {};
    ASSERT_EQ(reg.ReadSize(L"s", readSize), S_OK);
    EXPECT_EQ(readSize.cx, 640);
    EXPECT_EQ(readSize.cy, 360);
}

TEST_F(KRRegParserTest, GeometryReadsStopAtTheFirstMissingMember)
{
    CKRRegParser& reg = *m_parser;
    ASSERT_EQ(reg.WriteInt(L"onlyXX", 11L), S_OK);
    ASSERT_EQ(reg.WriteInt(L"onlyYY", 22L), S_OK);
    POINT point = {-1, -1};
    EXPECT_EQ(reg.ReadPoint(L"onlyX", point), S_FALSE);
    EXPECT_EQ(point.x, 11);
    EXPECT_EQ(point.y, 0);
    point = {-1, -1};
    EXPECT_EQ(reg.ReadPoint(L"onlyY", point), S_FALSE);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, -1);

    // A placement whose rectangle lacks its bottom: flags and the first three sides come back.
    const RECT rect = {1, 2, 3, 4};
    ASSERT_EQ(reg.WriteInt(L"pFlags", 1L), S_OK);
    ASSERT_EQ(reg.WriteRect(L"pNormalPos", rect), S_OK);
    ASSERT_EQ(reg.DeleteValue(L"pNormalPosBottom"), S_OK);
    WINDOWPLACEMENT placement = {};
    placement.showCmd = 77;
    EXPECT_EQ(reg.ReadWindowPlacement(L"p", placement), S_FALSE);
    EXPECT_EQ(placement.flags, 1u);
    EXPECT_EQ(placement.rcNormalPosition.right, 3);
    EXPECT_EQ(placement.rcNormalPosition.bottom, 0);
    EXPECT_EQ(placement.showCmd, 77u);
}

TEST_F(KRRegParserTest, CallsThatCannotBeServed)
{
    CKRRegParser noKey;
    DWORD value = 0;
    POINT point = {};
    EXPECT_EQ(noKey.ReadDWORD(L"v", value, 0), E_UNEXPECTED);
    EXPECT_EQ(noKey.WriteString(L"v", L"t"), E_UNEXPECTED);
    EXPECT_EQ(noKey.ReadPoint(L"p", point), E_UNEXPECTED);
    EXPECT_EQ(noKey.CreateKey(HKEY_CURRENT_USER, m_path), S_OK);
    EXPECT_EQ(noKey.CreateKey(HKEY_CURRENT_USER, m_path), E_UNEXPECTED);

    CKRRegParser& reg = *m_parser;
    EXPECT_EQ(reg.WriteDWORD(nullptr, 1), E_POINTER);
    EXPECT_EQ(reg.WriteString(L"v", nullptr), E_POINTER);
    EXPECT_EQ(reg.ReadPoint(nullptr, point), E_POINTER);
    EXPECT_EQ(reg.DeleteValue(L"missing"), HRESULT(0x80070002));

    HRESULT hr = E_FAIL;
    CKRRegParser readOnly(HKEY_CURRENT_USER, m_path, &hr, KEY_READ);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(readOnly.WriteDWORD(L"v", 1), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
}

} // namespace
