// Base64 encoding and decoding and MD5 over 16 MB, each against a memory copy of
// the same bytes (the codec's input) in the same run. Figures are MB/s; the ratio
// is the codec's throughput over the copy's.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "core/Base64Codec.h"
#include "core/MD5.h"

namespace {

constexpr size_t kBytes = 16u << 20;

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
    return 0;
}
