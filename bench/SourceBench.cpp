// Source type detection of a large JPEG path (the picture probe decodes the whole
// picture), against opening that file and reading its first 4 KiB.
#include <windows.h>
#include <gdiplus.h>

#include <cstdio>

#include "BenchHarness.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "sources/VideoSource.h"

namespace {

namespace gp = Gdiplus;
namespace flat = Gdiplus::DllExports;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// The JPEG encoder of GDI+.
constexpr CLSID kJpegEncoder = {0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// A gradient with some texture, so that the encoder has real work and the decoder too.
bool WriteJpeg(const wchar_t* path)
{
    gp::GpBitmap* bitmap = nullptr;
    if (flat::GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat24bppRGB, nullptr, &bitmap) != gp::Ok)
        return false;
    gp::BitmapData data{};
    const gp::GpRect all(0, 0, kWidth, kHeight);
    bool ok = flat::GdipBitmapLockBits(bitmap, &all, gp::ImageLockModeWrite, PixelFormat24bppRGB, &data) == gp::Ok;
    if (ok) {
        for (int y = 0; y < kHeight; ++y) {
            BYTE* row = static_cast<BYTE*>(data.Scan0) + size_t(y) * data.Stride;
            for (int x = 0; x < kWidth; ++x) {
                row[x * 3] = BYTE(x * 255 / kWidth);
                row[x * 3 + 1] = BYTE(y * 255 / kHeight);
                row[x * 3 + 2] = BYTE((x ^ y) & 0xFF);
            }
        }
        flat::GdipBitmapUnlockBits(bitmap, &data);
        ok = flat::GdipSaveImageToFile(bitmap, path, &kJpegEncoder, nullptr) == gp::Ok;
    }
    flat::GdipDisposeImage(bitmap);
    return ok;
}

void ReadHead(const wchar_t* path)
{
    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    static BYTE head[4096];
    DWORD read = 0;
    if (file) ReadFile(file.Get(), head, sizeof(head), &read, nullptr);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ULONG_PTR token = 0;
    const gp::GdiplusStartupInput input;
    if (gp::GdiplusStartup(&token, &input, nullptr) != gp::Ok) return 1;

    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    CString path;
    path.Format(L"%scorvix_source_bench_%u.jpg", folder, unsigned(GetCurrentProcessId()));
    if (!WriteJpeg(path.GetString())) {
        std::printf("could not write the JPEG\n");
        return 1;
    }

    uint32_t type = 0;
    bool animated = false;
    const double detect = BestSeconds([&] { DetectSourceType(path, type, animated); });
    const double head = BestSeconds([&] { ReadHead(path.GetString()); });
    if (type != kSourcePicture) std::printf("unexpected source type %u\n", unsigned(type));
    ReportFigure("source_type_jpeg_4000x3000", detect * 1000.0, "ms", detect / head);

    DeleteFileW(path.GetString());
    gp::GdiplusShutdown(token);
    CoUninitialize();
    return 0;
}
