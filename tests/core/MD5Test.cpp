#include "common/Test.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "core/MD5.h"
#include "platform/Handles.h"

namespace {

std::string Hex(const BYTE* bytes, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string DigestOf(const std::string& text)
{
    BYTE digest[CMD5::kDigestSize];
    ComputeMD5(text.data(), text.size(), digest);
    return Hex(digest, sizeof(digest));
}

TEST(MD5, RfcTestSuite)
{
    struct Case { const char* text; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(DigestOf(c.text), c.digest) << c.text;
}

// The platform's own MD5 as an independent witness, over lengths around the
// 56- and 64-byte padding boundaries and data fed in uneven pieces.
TEST(MD5, MatchesThePlatformDigestForPiecewiseInput)
{
    UniqueCryptProvider provider;
    ASSERT_TRUE(CryptAcquireContextW(provider.Put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    std::vector<BYTE> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 7 + (i >> 3));

    for (const size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        UniqueCryptHash hash;
        ASSERT_TRUE(CryptCreateHash(provider.Get(), CALG_MD5, 0, 0, hash.Put()));
        ASSERT_TRUE(CryptHashData(hash.Get(), data.data(), DWORD(length), 0));
        BYTE expected[16];
        DWORD expectedLength = sizeof(expected);
        ASSERT_TRUE(CryptGetHashParam(hash.Get(), HP_HASHVAL, expected, &expectedLength, 0));

        CMD5 md5;
        for (size_t done = 0, piece = 1; done < length; done += piece, piece = piece * 3 % 70 + 1)
            md5.Update(data.data() + done, std::min(piece, length - done));
        BYTE digest[CMD5::kDigestSize];
        md5.Final(digest);
        EXPECT_EQ(Hex(digest, 16), Hex(expected, 16)) << length;
    }
}

} // namespace
