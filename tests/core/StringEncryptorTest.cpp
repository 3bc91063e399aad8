#include "common/Test.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "core/MD5.h"
#include "core/StringEncryptor.h"
#include "core/StringHelpers.h"
#include "platform/BStr.h"

namespace {

// RC4 written out here, keyed with MD5 over the first L bytes of the key text and
// pass phrase, L being their count of UTF-16 units: what the provider must compute.
std::wstring ExpectedCipher(const std::wstring& text, const wchar_t* keyText, const wchar_t* passPhrase)
{
    const std::wstring material = std::wstring(keyText) + passPhrase;
    BYTE key[16];
    ComputeMD5(material.data(), material.size(), key);

    BYTE s[256];
    for (int i = 0; i < 256; ++i) s[i] = BYTE(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 16]) & 255;
        std::swap(s[i], s[j]);
    }
    std::wstring cipher(text);
    BYTE* bytes = reinterpret_cast<BYTE*>(cipher.data());
    for (size_t n = 0, i = 0, j = 0; n < cipher.size() * 2; ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        bytes[n] ^= s[(s[i] + s[j]) & 255];
    }
    return cipher;
}

std::wstring ToWide(const BStr& text) { return std::wstring(text.Get() ? text.Get() : L"", text.Length()); }

class StringEncryptorTest : public testing::Test {
protected:
    BStr Encrypt(CStringEncryptor& encryptor, const std::wstring& text, const wchar_t* keyText)
    {
        BStr cipher;
        EXPECT_EQ(encryptor.Encrypt(text.c_str(), keyText, cipher.Put()), S_OK);
        return cipher;
    }
    BStr Decrypt(CStringEncryptor& encryptor, const BStr& cipher, const wchar_t* keyText)
    {
        BStr plain;
        EXPECT_EQ(encryptor.Decrypt(cipher, keyText, plain.Put()), S_OK);
        return plain;
    }
};

TEST_F(StringEncryptorTest, RoundTripsMatchAnIndependentRc4)
{
    CStringEncryptor encryptor;
    ASSERT_TRUE(encryptor.IsReady());
    CString derivedKey(L"page:https://example.test/");
    ASSERT_EQ(MakeEncryptionKeyText(derivedKey, "abcdefghijklmnopqrstuvwxyz"), S_OK);

    std::wstring longText;
    for (int i = 0; i < 1234; ++i) longText += wchar_t(L'a' + i % 26);  // three chunks of work
    const std::wstring texts[] = {std::wstring(), L"x", L"Hello, world", L"\u00c4\u00d6\u00dc \u20ac \u65e5\u672c \U0001F600",
                                  longText};
    const wchar_t* keyTexts[] = {L"dialog-1", L"", derivedKey};
    for (const wchar_t* keyText : keyTexts)
        for (const std::wstring& text : texts) {
            const BStr cipher = Encrypt(encryptor, text, keyText);
            ASSERT_EQ(cipher.Length(), text.size());
            EXPECT_TRUE(ToWide(cipher) == ExpectedCipher(text, keyText, CStringEncryptor::kDefaultPassPhrase))
                << text.size();
            EXPECT_TRUE(ToWide(Decrypt(encryptor, cipher, keyText)) == text) << text.size();
        }
}

TEST_F(StringEncryptorTest, CipherTextHoldingZeroUnitsDecryptsWhole)
{
    CStringEncryptor encryptor;
    ASSERT_TRUE(encryptor.IsReady());
    const wchar_t* keyText = L"source-7";
    // Each character equal to its key-stream unit turns into U+0000.
    const std::wstring probe(40, L'a');
    const std::wstring stream = ExpectedCipher(probe, keyText, CStringEncryptor::kDefaultPassPhrase);
    std::wstring text = probe;
    for (size_t i = 3; i < text.size(); i += 9)
        if (stream[i] != L'a') text[i] = wchar_t(stream[i] ^ L'a');

    const BStr cipher = Encrypt(encryptor, text, keyText);
    ASSERT_NE(ToWide(cipher).find(L'\0'), std::wstring::npos);
    EXPECT_TRUE(ToWide(Decrypt(encryptor, cipher, keyText)) == text);
}

TEST_F(StringEncryptorTest, TheKeyTextCountsUpToItsFirstZeroAndThePlainTextToo)
{
    CStringEncryptor encryptor;
    const wchar_t keyWithZero[] = {L'k', L'e', L'y', 0, L'x', 0};
    const BStr a = Encrypt(encryptor, L"secret", keyWithZero);
    const BStr b = Encrypt(encryptor, L"secret", L"key");
    EXPECT_TRUE(ToWide(a) == ToWide(b));

    BStr cipher;
    ASSERT_EQ(encryptor.Encrypt(L"ab\0cd", L"key", cipher.Put()), S_OK);
    EXPECT_EQ(cipher.Length(), 2u);
}

TEST_F(StringEncryptorTest, PassPhraseIsGivenOrTheBuiltInDefault)
{
    const std::wstring text = L"the same text";
    {
        CStringEncryptor explicitPhrase(L"another phrase");
        EXPECT_TRUE(ToWide(Encrypt(explicitPhrase, text, L"k")) == ExpectedCipher(text, L"k", L"another phrase"));
    }
    CStringEncryptor byDefault;
    EXPECT_TRUE(ToWide(Encrypt(byDefault, text, L"k")) ==
                ExpectedCipher(text, L"k", L"QorbelTundraWispFennelJaq"));
}

TEST_F(StringEncryptorTest, ErrorsForNullArgumentsAndAfterRelease)
{
    CStringEncryptor encryptor;
    BStr out;
    BStr cipher(L"abc");
    EXPECT_EQ(encryptor.Encrypt(nullptr, L"k", out.Put()), E_POINTER);
    EXPECT_EQ(encryptor.Encrypt(L"t", nullptr, out.Put()), E_POINTER);
    EXPECT_EQ(encryptor.Encrypt(L"t", L"k", nullptr), E_POINTER);
    EXPECT_EQ(encryptor.Decrypt(nullptr, L"k", out.Put()), E_POINTER);
    encryptor.Release();
    EXPECT_FALSE(encryptor.IsReady());
    EXPECT_EQ(encryptor.Encrypt(L"t", L"k", out.Put()), E_UNEXPECTED);
    EXPECT_EQ(encryptor.Decrypt(cipher, L"k", out.Put()), E_UNEXPECTED);
}

TEST(EncryptionKeyText, IsTheAnsiTextOfTheCombinedDigests)
{
    // MD5(MD5(UTF-16LE "dialog") + MD5(salt)), with 16 zero bytes for no salt; worked out
    // with another MD5 implementation.
    struct Case { const char* salt; BYTE digest[16]; };
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz",
         {0x47, 0x89, 0xc6, 0xb1, 0xcc, 0x36, 0x33, 0x20, 0xa6, 0x82, 0x3e, 0x03, 0x5e, 0xe6, 0x4c, 0x23}},
        {nullptr, {0x3a, 0xa0, 0xf8, 0x8a, 0x05, 0xd5, 0xec, 0x45, 0x54, 0xa9, 0x92, 0x17, 0xd5, 0xba, 0xb9, 0x80}},
    };
    for (const Case& c : cases) {
        wchar_t wide[16];
        const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, reinterpret_cast<const char*>(c.digest), 16, wide, 16);
        CString keyText(L"dialog");
        ASSERT_EQ(MakeEncryptionKeyText(keyText, c.salt), S_OK);
        EXPECT_EQ(keyText, CString(wide, length));
    }
}

TEST(WideToUtf8, ConvertsUpToTheTerminatingZero)
{
    std::string out = "stale";
    ASSERT_EQ(WideToUtf8(L"a\u00e9\u20ac\U0001F600", out), S_OK);
    EXPECT_EQ(out, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    ASSERT_EQ(WideToUtf8(L"", out), S_OK);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(WideToUtf8(nullptr, out), E_POINTER);
}

} // namespace
