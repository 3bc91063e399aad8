// Writes the control surface's reference to the file named, or, with --check,
// says whether the file named is what it would write (exit code 1 when not).
#include <cstdio>
#include <cwchar>
#include <string>

#include "app/ControlSurfaceReference.h"

namespace {

std::string ReadWhole(const wchar_t* path)
{
    std::string text;
    if (FILE* file = _wfopen(path, L"rb")) {
        char block[4096];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
        std::fclose(file);
    }
    return text;
}

bool WriteWhole(const wchar_t* path, const std::string& text)
{
    FILE* file = _wfopen(path, L"wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool check = argc == 3 && std::wcscmp(argv[1], L"--check") == 0;
    if (argc != 2 && !check) {
        std::fputs("usage: CorvixReference [--check] <file>\n", stderr);
        return 2;
    }
    const wchar_t* path = argv[argc - 1];
    const std::string reference = ControlSurfaceReference();
    if (!check) return WriteWhole(path, reference) ? 0 : 1;
    if (ReadWhole(path) == reference) return 0;
    std::fprintf(stderr, "%ls differs from the program's tables: run scripts/gen-reference\n", path);
    return 1;
}
