#include "common/Test.h"

#include <string>
#include <vector>

#include "core/Base64Codec.h"

namespace {

const BYTE* Bytes(const std::string& text) { return reinterpret_cast<const BYTE*>(text.data()); }

TEST(Base64Codec, RfcVectorsBothWays)
{
    struct Case { const char* plain; const char* encoded; };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    const CBase64Codec codec;
    for (const Case& c : cases) {
        const std::string plain(c.plain), encoded(c.encoded);
        EXPECT_EQ(CBase64Codec::GetEncodedLength(plain.size()), encoded.size()) << c.plain;
        std::string out = "stale";
        ASSERT_EQ(codec.Encode(Bytes(plain), plain.size(), out), S_OK);
        EXPECT_EQ(out, encoded);
        ASSERT_EQ(codec.Decode(encoded.data(), encoded.size(), out), S_OK);
        EXPECT_EQ(out, plain);
    }
    // An empty buffer need not have an address: no bytes are an empty text and back.
    std::string out = "stale";
    ASSERT_EQ(codec.Encode(nullptr, 0, out), S_OK);
    EXPECT_EQ(out, "");
    out = "stale";
    ASSERT_EQ(codec.Decode(nullptr, 0, out), S_OK);
    EXPECT_EQ(out, "");
}

TEST(Base64Codec, DecodingSkipsNoiseAndToleratesMissingPadding)
{
    struct Case { const char* text; const char* plain; };
    const Case cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {" Zm 9v\tYg= =", "foob"},
        {"Zm9vYg", "foob"},      // padding missing
        {"Zm9vYmE", "fooba"},
        {"Zm9vY", "foo"},        // a single stray character adds nothing
        {"Zm9v!*Ym~Fy", "foobar"},
    };
    const CBase64Codec codec;
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(codec.Decode(c.text, strlen(c.text), out), S_OK) << c.text;
        EXPECT_EQ(out, c.plain) << c.text;
    }
}

TEST(Base64Codec, BinaryRoundTripThroughTheBlockCalls)
{
    const CBase64Codec codec;
    std::vector<BYTE> data(300);
    UINT32 seed = 12345;
    for (BYTE& b : data) b = BYTE((seed = seed * 1103515245 + 12345) >> 16);
    for (size_t length = 0; length <= data.size(); length += length < 10 ? 1 : 37) {
        std::string text(CBase64Codec::GetEncodedLength(length), '\0');
        size_t textLength = text.size();
        ASSERT_EQ(codec.EncodeBlock(data.data(), length, text.data(), &textLength), S_OK);
        ASSERT_EQ(textLength, text.size());
        // The wide form writes the same characters.
        std::wstring wide(text.size(), L'\0');
        size_t wideLength = wide.size();
        ASSERT_EQ(codec.EncodeBlock(data.data(), length, wide.data(), &wideLength), S_OK);
        EXPECT_EQ(wide, std::wstring(text.begin(), text.end())) << length;
        std::vector<BYTE> decoded(CBase64Codec::GetDecodedLength(textLength) + 1);
        size_t decodedLength = decoded.size();
        ASSERT_EQ(codec.DecodeBlock(text.data(), textLength, decoded.data(), &decodedLength), S_OK);
        ASSERT_EQ(decodedLength, length);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + ptrdiff_t(length), decoded.begin())) << length;
    }
}

TEST(Base64Codec, DecodeAndDecodeBlockKeepZeroBytes)
{
    const CBase64Codec codec;
    const BYTE data[] = {'A', 0, 'B', 'C'};
    std::string text;
    ASSERT_EQ(codec.Encode(data, sizeof(data), text), S_OK);
    std::string out;
    ASSERT_EQ(codec.Decode(text.data(), text.size(), out), S_OK);
    EXPECT_EQ(out, std::string("A\0BC", 4));
    ASSERT_EQ(codec.Decode("AAA=", 4, out), S_OK);  // zeros only
    EXPECT_EQ(out, std::string(2, '\0'));
    BYTE block[6];
    size_t length = sizeof(block);
    ASSERT_EQ(codec.DecodeBlock(text.data(), text.size(), block, &length), S_OK);
    ASSERT_EQ(length, sizeof(data));
    EXPECT_EQ(memcmp(block, data, sizeof(data)), 0);
}

TEST(Base64Codec, ShortBuffersAndNullPointers)
{
    const CBase64Codec codec;
    const BYTE data[] = {1, 2, 3, 4};
    char text[8];
    size_t length = 7;
    EXPECT_EQ(codec.EncodeBlock(data, 4, text, &length), E_OUTOFMEMORY);
    length = 8;
    EXPECT_EQ(codec.EncodeBlock(nullptr, 4, text, &length), E_POINTER);
    EXPECT_EQ(codec.EncodeBlock(data, 4, static_cast<char*>(nullptr), &length), E_POINTER);

    BYTE out[5];
    struct Case { const char* text; size_t room; };
    const Case tooShort[] = {{"AQIDBAUG", 5}, {"AQIDBA==", 3}, {"AQIDBAU", 4}};
    for (const Case& c : tooShort) {
        length = c.room;
        EXPECT_EQ(codec.DecodeBlock(c.text, strlen(c.text), out, &length), E_OUTOFMEMORY) << c.text;
        EXPECT_EQ(length, 3u) << c.text;  // the groups that fitted
    }
    EXPECT_EQ(codec.DecodeBlock(nullptr, 8, out, &length), E_POINTER);

    std::string result;
    EXPECT_EQ(codec.Encode(nullptr, 1, result), E_POINTER);
    EXPECT_EQ(codec.Decode(nullptr, 1, result), E_POINTER);
    ASSERT_EQ(codec.Decode("", 0, result), S_OK);
    EXPECT_TRUE(result.empty());
}

} // namespace
