// A downloaded body's delivery: 8 MiB read in 16 KiB pieces, joined once and
// turned into the page's answer (Base64 inside the script call), against a
// memory copy of the same bytes in the same run. The figure is MB/s of body;
// the ratio is the copy's time over the delivery's.
#include <windows.h>

#include <cstring>
#include <vector>

#include "BenchHarness.h"
#include "html/AsyncDownloader.h"
#include "html/AsyncDownloaderCB.h"

namespace {

constexpr size_t kBytes = 8u << 20;
constexpr DWORD kPiece = 16384;

} // namespace

int main()
{
    std::vector<BYTE> source(kBytes);
    for (size_t i = 0; i < kBytes; ++i) source[i] = BYTE(i * 2654435761u >> 13);

    std::vector<BYTE> target(kBytes);
    volatile BYTE sink = 0;
    const double copySeconds = BestSeconds([&] {
        memcpy(target.data(), source.data(), kBytes);
        sink = target[kBytes / 2];
    });

    const double deliverySeconds = BestSeconds([&] {
        CDownloadBody body;
        body.Reset(kPiece);
        for (size_t at = 0; at < kBytes; at += kPiece) {
            memcpy(body.FreeSpace(), source.data() + at, kPiece);  // what a read leaves in the buffer
            body.Commit(kPiece);
        }
        std::vector<BYTE> whole;
        body.Join(whole);
        CString script;
        FormatDataAnswer(1, whole.data(), whole.size(), script);
        sink = BYTE(script[script.GetLength() / 2]);
    });
    (void)sink;
    ReportFigure("download body join and Base64 answer (8 MiB, 16 KiB pieces)",
                 double(kBytes) / (1024.0 * 1024.0) / deliverySeconds, "MB/s", copySeconds / deliverySeconds);
    return 0;
}
