// Base64 encoding and decoding and MD5 over 16 MB, each against a memory copy of
// the same bytes (the codec's input) in the same run, and key=value parsing of
// 1 MB texts against a plain scan of the same text for its delimiters. Figures
// are MB/s; the ratio is the codec's throughput over the baseline's.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "core/Base64Codec.h"
#include "core/KeyValueNode.h"
#include "core/MD5.h"

namespace {

constexpr size_t kBytes = 16u << 20;
constexpr int kKeyValueChars = (1 << 20) / sizeof(wchar_t);

double MegabytesPerSecond(size_t bytes, double seconds) { return double(bytes) / (1024.0 * 1024.0) / seconds; }

double CopySeconds(const void* source, size_t bytes)
{
    std::vector<char> target(bytes);
    volatile char sink = 0;
    const double seconds = BestSeconds([&] {
        memcpy(target.data(), source, bytes);
        sink = target[bytes / 2];
    });
    (void)sink;
    return seconds;
}

void Report(const char* name, size_t bytes, double seconds, double copySeconds)
{
    ReportFigure(name, MegabytesPerSecond(bytes, seconds), "MB/s", copySeconds / seconds);
}

// About 1 MB of siblings in one list, or the same spread over lists nested to the limit.
CString KeyValueText(int levels)
{
    const int perLevel = kKeyValueChars / levels;
    CString text;
    for (int level = 0; level < levels; ++level) {
        const int start = text.GetLength();
        text += L"node=value{";
        while (text.GetLength() - start < perLevel) text += L"leaf=value,";
    }
    text += L"leaf=value";
    for (int level = 0; level < levels; ++level) text += L"}";
    return text;
}

// One look at every character, as the parse takes.
double ScanSeconds(const CString& text)
{
    volatile size_t sink = 0;
    const double seconds = BestSeconds([&] {
        size_t delimiters = 0;
        for (const wchar_t* at = text.GetString(); *at; ++at)
            delimiters += *at == L'=' || *at == L'{' || *at == L'}' || *at == L',';
        sink = delimiters;
    });
    (void)sink;
    return seconds;
}

void ReportKeyValueParse(const char* name, const CString& text)
{
    const double seconds = BestSeconds([&] {
        CKeyValueNode node;
        int position = 0;
        node.Parse(text, position);
    });
    Report(name, size_t(text.GetLength()) * sizeof(wchar_t), seconds, ScanSeconds(text));
}

} // namespace

int main()
{
    std::vector<BYTE> data(kBytes);
    UINT32 seed = 1;
    for (BYTE& b : data) b = BYTE((seed = seed * 1664525 + 1013904223) >> 24);
    const CBase64Codec codec;

    std::string text;
    const double encode = BestSeconds([&] { codec.Encode(data.data(), data.size(), text); });
    Report("base64_encode_16mb", data.size(), encode, CopySeconds(data.data(), data.size()));

    std::vector<BYTE> decoded(CBase64Codec::GetDecodedLength(text.size()));
    const double decode = BestSeconds([&] {
        size_t length = decoded.size();
        codec.DecodeBlock(text.data(), text.size(), decoded.data(), &length);
    });
    Report("base64_decode_16mb", text.size(), decode, CopySeconds(text.data(), text.size()));

    BYTE digest[CMD5::kDigestSize];
    const double md5 = BestSeconds([&] { ComputeMD5(data.data(), data.size(), digest); });
    Report("md5_16mb", data.size(), md5, CopySeconds(data.data(), data.size()));

    ReportKeyValueParse("keyvalue_parse_1mb_flat", KeyValueText(1));
    ReportKeyValueParse("keyvalue_parse_1mb_nested", KeyValueText(kKeyValueMaxDepth));
    return 0;
}
