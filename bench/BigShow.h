// What the big-show benchmarks share: a studio made as start-up makes it (its
// views with their windows, on the stand-in engine, with a registry key of its
// own), a picture file, and shows of picture items written to a file and loaded
// from it, as a user opens a saved show.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

namespace big_show {

inline void WriteBytes(const wchar_t* path, const void* bytes, DWORD size)
{
    UniqueHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.Get(), bytes, size, &written, nullptr);
}

// A file in the temporary folder, removed with this object.
class TempFile {
public:
    explicit TempFile(const wchar_t* prefix)
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, prefix, 0, m_path);
    }
    ~TempFile() { DeleteFileW(m_path); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const wchar_t* Path() const { return m_path; }

private:
    wchar_t m_path[MAX_PATH] = {};
};

// A 16 x 16 grey picture in the bitmap file format.
class PictureFile : public TempFile {
public:
    PictureFile() : TempFile(L"cvp")
    {
        constexpr LONG kSide = 16;
        constexpr DWORD kPixels = kSide * kSide * 4;
        std::string bytes(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + kPixels, '\x80');
        BITMAPFILEHEADER file{};
        file.bfType = 0x4d42;
        file.bfSize = DWORD(bytes.size());
        file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        BITMAPINFOHEADER info{};
        info.biSize = sizeof(info);
        info.biWidth = kSide;
        info.biHeight = kSide;
        info.biPlanes = 1;
        info.biBitCount = 32;
        info.biCompression = BI_RGB;
        memcpy(bytes.data(), &file, sizeof(file));
        memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
        m_bmpPath = CString(Path()) + L".bmp";
        WriteBytes(m_bmpPath, bytes.data(), DWORD(bytes.size()));
    }
    ~PictureFile() { DeleteFileW(m_bmpPath); }
    const CString& BmpPath() const { return m_bmpPath; }

private:
    CString m_bmpPath;
};

// A show of 'scenes' scenes, the first 'filled' of them with 'perScene' items of the picture each.
inline CString ShowXml(int scenes, int filled, int perScene, const CString& picture)
{
    CString xml = L"<configuration>";
    for (int scene = 0; scene < scenes; ++scene) {
        xml.AppendFormat(L"<placement name=\"Scene %d\">", scene + 1);
        for (int item = 0; scene < filled && item < perScene; ++item)
            xml.AppendFormat(L"<item type=\"4\" item=\"%s\" pos_left=\"%.2f\" pos_top=\"0.1\" pos_right=\"%.2f\" "
                             L"pos_bottom=\"0.4\"/>",
                             picture.GetString(), 0.1 * item, 0.1 * item + 0.2);
        xml += L"</placement>";
    }
    return xml + L"</configuration>";
}

// The show saved to a file the studio opens.
class ShowFile : public TempFile {
public:
    ShowFile(int scenes, int filled, int perScene, const CString& picture) : TempFile(L"cvs")
    {
        const CString xml = ShowXml(scenes, filled, perScene, picture);
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, xml, xml.GetLength(), nullptr, 0, nullptr, nullptr);
        std::string utf8(size_t(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, xml, xml.GetLength(), utf8.data(), bytes, nullptr, nullptr);
        WriteBytes(Path(), utf8.data(), DWORD(utf8.size()));
    }
};

// A studio with its windows on a registry key of its own, removed with it.
class Studio {
public:
    // 'name' also names the benchmark in what is printed when the studio cannot be made.
    explicit Studio(const wchar_t* name)
    {
        std::swprintf(m_key, 128, L"Software\\CorvixMavrenBench\\%ls-%lu", name, GetCurrentProcessId());
        HRESULT created = E_FAIL;
        m_dlg = std::make_unique<CCorvixMavrenDlg>(nullptr, m_key, 9, name, &created);
        if (FAILED(created) || !m_dlg->Create(CCorvixMavrenDlg::kTemplateId) || m_dlg->m_views.empty()) {
            m_dlg.reset();
            std::fprintf(stderr, "%ls: the studio could not be made\n", name);
        }
    }
    ~Studio()
    {
        if (m_dlg && m_dlg->m_hWnd) m_dlg->DestroyWindow();
        m_dlg.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_key);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenBench");
    }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    explicit operator bool() const { return m_dlg != nullptr; }
    CCorvixMavrenDlg& Dlg() { return *m_dlg; }
    // "Placements" as the studio's key holds it; empty when there is none.
    CString ShowOnKey() const
    {
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, m_key, L"Placements", RRF_RT_REG_SZ, nullptr, nullptr, &bytes)) return CString();
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
        if (RegGetValueW(HKEY_CURRENT_USER, m_key, L"Placements", RRF_RT_REG_SZ, nullptr, text.data(), &bytes))
            return CString();
        return text.data();
    }
    // The size of "Placements" on the studio's key, in bytes, without reading
    // it; 0 when there is none.
    DWORD ShowBytesOnKey() const
    {
        DWORD bytes = 0;
        return RegGetValueW(HKEY_CURRENT_USER, m_key, L"Placements", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) ? 0 : bytes;
    }
    // Runs every message, the timers' too, for that long.
    static void RunMessagesFor(DWORD milliseconds)
    {
        const ULONGLONG end = GetTickCount64() + milliseconds;
        for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(end - now), QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    // Runs the messages until the key holds the show as it stands; false when
    // it does not within a minute.
    bool Settle()
    {
        for (int round = 0; round < 600; ++round) {
            RunMessagesFor(100);
            if (ShowOnKey() == m_dlg->PresentationXml()) return true;
        }
        return false;
    }
    bool Open(const ShowFile& show) { return SUCCEEDED(m_dlg->LoadPresentation(show.Path())); }
    // A settings save as the panel's volume slider makes one on every step of a
    // drag: a client sets the microphone's volume. False when it was refused.
    bool SaveThroughVolume()
    {
        CString level;
        level.Format(L"%d", 40 + ++m_volume % 50);
        return m_dlg->AccessProperty(L"microphonevol", level, 0, CCorvixMavrenDlg::kFullAccess) == S_OK;
    }
    // A client moves the first item of the scene view 0 shows, each time
    // elsewhere; false when there is none or the move was refused.
    bool MoveAnItem()
    {
        const ComPtr<CVideoPlaceConfig>& scene = m_dlg->m_views[0]->m_currentScene;
        if (!scene || scene->m_items.empty()) return false;
        CString position;
        position.Format(L"0.%d,0.1,0.9,0.8", 1 + ++m_moves % 8);
        return scene->m_items.front()->PropertyCall(L"prop:pos", position, 0, CCorvixMavrenDlg::kFullAccess) == S_OK;
    }
    // A client's scene switch of view 0; false when it was refused or did not happen.
    bool Switch(int scene)
    {
        wchar_t text[16];
        std::swprintf(text, 16, L"%d", scene);
        return m_dlg->SetProperty(L"scene", text, CCorvixMavrenDlg::kFullAccess) == S_OK &&
               m_dlg->m_views[0]->m_sceneKey.index == scene;
    }
    // What the studio's messages ask for once a call returned (timers left aside).
    static void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
               PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    wchar_t m_key[128] = {};
    std::unique_ptr<CCorvixMavrenDlg> m_dlg;
    int m_volume = 0;
    int m_moves = 0;
};

// Each show opened in turn, 'rounds' times, so that a change of the machine's
// load falls on all of them; 'measure' (show's index) answers its seconds, or a
// negative number when a call went otherwise than expected. Each show's best
// figure; empty when a show did not open or a call failed.
template <class Measure>
std::vector<double> BestInTurns(Studio& studio, std::initializer_list<const ShowFile*> shows, int rounds, Measure measure)
{
    std::vector<double> best(shows.size(), 1e300);
    for (int round = 0; round < rounds; ++round)
        for (size_t index = 0; index < shows.size(); ++index) {
            if (!studio.Open(*shows.begin()[index])) return {};
            Studio::Pump();
            const double seconds = measure(index);
            if (seconds < 0) return {};
            best[index] = std::min(best[index], seconds);
        }
    return best;
}

// What the benchmarks of the stored show compare: 'measure' (the studio)
// answers its seconds in a show of two scenes of ten pictures (20 items) and in
// one of 200 such scenes (2,000 items), opened in turns in one studio named
// 'name'; the figures, 'figure' and the show's size, are in milliseconds, the
// big show's with its ratio to the small one's. 1, with 'failure' said, when
// the studio could not be made, a show did not open or 'measure' answered a
// negative number.
template <class Measure>
int CompareSmallAndBigShows(const wchar_t* name, const char* figure, const char* failure, int rounds, Measure measure)
{
    std::vector<double> best;
    {
        const PictureFile picture;
        const ShowFile small(2, 2, 10, picture.BmpPath()), big(200, 200, 10, picture.BmpPath());
        Studio studio(name);
        if (studio) best = BestInTurns(studio, {&small, &big}, rounds, [&](size_t) { return measure(studio); });
    }
    if (best.empty()) {
        std::fprintf(stderr, "%s\n", failure);
        return 1;
    }
    ReportFigure((std::string(figure) + ", 20 pictures (baseline)").c_str(), best[0] * 1e3, "ms", 1.0);
    ReportFigure((std::string(figure) + ", 2000 pictures").c_str(), best[1] * 1e3, "ms", best[1] / best[0]);
    return 0;
}

// The process's memory in use (its working set: what Wine counts of it).
inline double MemoryMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return double(counters.WorkingSetSize) / (1 << 20);
}

} // namespace big_show
