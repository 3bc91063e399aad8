// A page reads a whole file of 16 MiB as Base64 ("GetFileContent": open, read,
// encode, widen into the reply); baseline: the same file opened, read whole and
// encoded with the project's Base64 directly.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "core/Base64Codec.h"
#include "html/ControlHtmlDlg.h"
#include "platform/Handles.h"
#include "platform/Variant.h"

namespace {

constexpr size_t kBytes = 16u << 20;
constexpr int kRepeats = 5;

class CBenchHtmlDlg : public CControlHtmlDlg {
public:
    CBenchHtmlDlg() : CControlHtmlDlg(nullptr, nullptr) {}
    ICefBrowserCB* Callback() { return m_callback->BrowserCallback(); }
};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<BYTE> bytes(kBytes);
    for (size_t i = 0; i < kBytes; ++i) bytes[i] = BYTE(i * 131 + (i >> 9));
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"cvx", 0, path);
    {
        UniqueHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), bytes.data(), DWORD(kBytes), &written, nullptr);
    }
    {
        CBenchHtmlDlg dialog;
        size_t encodedLength = 0;
        const double baseline = BestSeconds(
            [&] {
                UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
                std::vector<BYTE> read(kBytes);
                DWORD got = 0;
                ReadFile(file.Get(), read.data(), DWORD(kBytes), &got, nullptr);
                std::string encoded;
                CBase64Codec().Encode(read.data(), got, encoded);
                encodedLength = encoded.size();
            },
            kRepeats);
        const BStr name(L"GetFileContent"), frame(L"f");
        size_t length = 0;
        const double read = BestSeconds(
            [&] {
                Variant argument(path), result;
                dialog.Callback()->OnExternalCall(name, &argument, 1, frame, 1, result.Put());
                length = result.vt == VT_BSTR ? SysStringLen(result.bstrVal) : 0;
            },
            kRepeats);
        if (length != (kBytes + 2) / 3 * 4 || encodedLength != length)
            std::printf("GetFileContent replied %zu characters, the baseline made %zu\n", length, encodedLength);
        ReportFigure("html_get_file_content_16mib", read * 1e3, "ms", read / baseline);
    }
    DeleteFileW(path);
    CoUninitialize();
    return 0;
}
