// End to end: a virtual-camera client of its own (framing, unescaping and
// Base64 written here, nothing of the program's) against the built studio
// started with a virtual-camera channel. It reads the two messages, chooses a
// format, reports activity and leaves; the graph builder's journal file shows
// the output's graph, the picture switch and the graph's release. A second
// client that announces an oversize message is dropped alone. A third sends
// shared-memory messages that each ask for an acknowledgement and reads none:
// its link ends at the bound of what waits for it, the studio's memory comes
// back near where it was, and the log holds a few lines of it, not thousands.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/StartProcess.h"
#include "MainWindowSearch.h"
#include "ProgramCopy.h"
#include "WindowsPath.h"

namespace {

constexpr DWORD kWaitMs = 60000;
constexpr wchar_t kRegistryKey[] = L"Software\\CorvixMavrenE2E\\VCam";
int g_failures = 0;

void Check(bool ok, const char* what)
{
    printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++g_failures;
}

template <class Condition> bool WaitUntil(Condition condition, DWORD timeoutMs = kWaitMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(50);
    }
    return true;
}

std::string ReadAll(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// ---- The wire: a 32-bit length, then 'msg ', the UTF-16 command with its 0, the payload.

bool WriteAll(HANDLE pipe, const void* data, DWORD length)
{
    DWORD written = 0;
    return WriteFile(pipe, data, length, &written, nullptr) && written == length;
}

bool ReadAllBytes(HANDLE pipe, void* data, DWORD length)
{
    auto* at = static_cast<BYTE*>(data);
    while (length) {
        DWORD read = 0;
        if (!ReadFile(pipe, at, length, &read, nullptr) || !read) return false;
        at += read;
        length -= read;
    }
    return true;
}

bool SendText(HANDLE pipe, const std::wstring& command)
{
    std::vector<BYTE> frame(8 + (command.size() + 1) * 2);
    const uint32_t length = uint32_t(frame.size() - 4), tag = 0x6D736720;
    memcpy(frame.data(), &length, 4);
    memcpy(frame.data() + 4, &tag, 4);
    memcpy(frame.data() + 8, command.c_str(), (command.size() + 1) * 2);
    return WriteAll(pipe, frame.data(), DWORD(frame.size()));
}

bool ReceiveText(HANDLE pipe, std::wstring& command)
{
    uint32_t length = 0, tag = 0;
    if (!ReadAllBytes(pipe, &length, 4) || length < 6 || length > (64u << 20)) return false;
    std::vector<BYTE> body(length);
    if (!ReadAllBytes(pipe, body.data(), length)) return false;
    memcpy(&tag, body.data(), 4);
    if (tag != 0x6D736720) return false;
    command.clear();
    for (size_t i = 4; i + 1 < body.size(); i += 2) {
        const wchar_t c = wchar_t(body[i] | (body[i + 1] << 8));
        if (!c) break;
        command.push_back(c);
    }
    return true;
}

// ---- The node text: name=value{child,child}, with &amp; &eq; &ba; &ea; &sep;.

std::wstring Escape(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'&') out += L"&amp;";
        else if (c == L'=') out += L"&eq;";
        else if (c == L'{') out += L"&ba;";
        else if (c == L'}') out += L"&ea;";
        else if (c == L',') out += L"&sep;";
        else out.push_back(c);
    }
    return out;
}

std::wstring Unescape(const std::wstring& text)
{
    static const std::pair<const wchar_t*, wchar_t> kEscapes[] = {
        {L"&amp;", L'&'}, {L"&eq;", L'='}, {L"&ba;", L'{'}, {L"&ea;", L'}'}, {L"&sep;", L','}};
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [escape, c] : kEscapes) {
            if (text.compare(i, wcslen(escape), escape) == 0) {
                out.push_back(c);
                i += wcslen(escape);
                replaced = true;
                break;
            }
        }
        if (!replaced) out.push_back(text[i++]);
    }
    return out;
}

struct Node {
    std::wstring name, value;
    std::vector<Node> children;
    const Node* Child(const wchar_t* key) const
    {
        for (const Node& child : children)
            if (child.name == key) return &child;
        return nullptr;
    }
};

bool ParseNode(const std::wstring& text, size_t& at, Node& node, int depth = 0)
{
    if (depth > 8) return false;
    const size_t equals = text.find(L'=', at);
    if (equals == std::wstring::npos) return false;
    node.name = Unescape(text.substr(at, equals - at));
    at = equals + 1;
    const size_t end = text.find_first_of(L"{},", at);
    node.value = Unescape(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    at = end == std::wstring::npos ? text.size() : end;
    if (at < text.size() && text[at] == L'{') {
        ++at;
        while (at < text.size() && text[at] != L'}') {
            node.children.emplace_back();
            if (!ParseNode(text, at, node.children.back(), depth + 1)) return false;
            if (at < text.size() && text[at] == L',') ++at;
        }
        if (at >= text.size()) return false;
        ++at;
    }
    return true;
}

// ---- Base64, standard alphabet with padding.

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::wstring Base64(const BYTE* data, size_t length)
{
    std::wstring out;
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t chunk = (uint32_t(data[i]) << 16) | (i + 1 < length ? data[i + 1] << 8 : 0) |
                               (i + 2 < length ? data[i + 2] : 0);
        out.push_back(wchar_t(kAlphabet[(chunk >> 18) & 63]));
        out.push_back(wchar_t(kAlphabet[(chunk >> 12) & 63]));
        out.push_back(i + 1 < length ? wchar_t(kAlphabet[(chunk >> 6) & 63]) : L'=');
        out.push_back(i + 2 < length ? wchar_t(kAlphabet[chunk & 63]) : L'=');
    }
    return out;
}

std::vector<BYTE> FromBase64(const std::wstring& text)
{
    std::vector<BYTE> out;
    uint32_t bits = 0;
    int count = 0;
    for (wchar_t c : text) {
        const char* found = c < 0x80 && c ? strchr(kAlphabet, char(c)) : nullptr;
        if (!found) continue;
        bits = (bits << 6) | uint32_t(found - kAlphabet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(BYTE(bits >> count));
        }
    }
    return out;
}

// A 640x480 YUY2 format node as the client's application chose it.
std::wstring FormatCommand()
{
    BYTE info[88] = {};
    const int32_t width = 640, height = 480;
    const uint32_t headerSize = 40, compression = 0x32595559, image = 640 * 480 * 2;
    const int64_t frameTime = 333333;
    const uint16_t planes = 1, bits = 16;
    memcpy(info + 32, &frameTime, 8);
    memcpy(info + 48, &headerSize, 4);
    memcpy(info + 52, &width, 4);
    memcpy(info + 56, &height, 4);
    memcpy(info + 60, &planes, 2);
    memcpy(info + 62, &bits, 2);
    memcpy(info + 64, &compression, 4);
    memcpy(info + 68, &image, 4);
    const std::wstring fields[][2] = {
        {L"majortype", L"{73646976-0000-0010-8000-00AA00389B71}"},
        {L"subtype", L"{32595559-0000-0010-8000-00AA00389B71}"},
        {L"bFixedSizeSamples", L"1"},
        {L"bTemporalCompression", L"0"},
        {L"lSampleSize", L"614400"},
        {L"formattype", L"{05589F80-C356-11CE-BF01-00AA0055595A}"},
        {L"format", Base64(info, sizeof(info))},
    };
    std::wstring text = L"format={";
    for (const auto& field : fields) text += Escape(field[0]) + L"=" + Escape(field[1]) + L",";
    text.back() = L'}';
    return text;
}

// 'msg2' naming a mapping that does not exist: the studio logs the failure and
// acknowledges the name, 60 KB, with 'msga'.
std::vector<BYTE> SharedMessageFrame()
{
    const std::wstring command = L"x", mapping(30000, L'm');
    std::vector<BYTE> frame(4 + 4 + (command.size() + 1) * 2 + 4 + (mapping.size() + 1) * 2);
    const uint32_t length = uint32_t(frame.size() - 4), tag = 0x6D736732, size = 16;
    BYTE* at = frame.data();
    memcpy(at, &length, 4);
    memcpy(at + 4, &tag, 4);
    at += 8;
    memcpy(at, command.c_str(), (command.size() + 1) * 2);
    at += (command.size() + 1) * 2;
    memcpy(at, &size, 4);
    memcpy(at + 4, mapping.c_str(), (mapping.size() + 1) * 2);
    return frame;
}

SIZE_T WorkingSet(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    return K32GetProcessMemoryInfo(process, &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
}

// ---- The program.

HANDLE OpenPipe(const std::wstring& channel)
{
    HANDLE pipe = INVALID_HANDLE_VALUE;
    WaitUntil([&] {
        for (int instance = 1; instance <= 4 && pipe == INVALID_HANDLE_VALUE; ++instance) {
            std::wstring name = L"\\\\.\\pipe\\Tessaly_KRSplitProcServ_CorvixMavrenCustom_" + channel;
            if (instance > 1) name += L"_" + std::to_wstring(instance);
            name += L"_VIDEO";
            pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        }
        return pipe != INVALID_HANDLE_VALUE;
    });
    return pipe;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring journal = std::wstring(temp) + L"corvix-vcam-e2e-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(journal.c_str());
    SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", journal.c_str());
    const std::wstring channel = L"e2evcam" + std::to_wstring(GetCurrentProcessId());
    const std::wstring log = std::wstring(temp) + L"corvix-vcam-e2e-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    DeleteFileW(log.c_str());

    STARTUPINFOW startup{};

    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A copy with settings of its own: what a user's studio kept decides nothing here.
    const std::wstring folder = std::wstring(temp) + L"corvix-vcam-e2e-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring program = CopyProgramWithOwnKey(WindowsPath(argv[1]), folder, kRegistryKey);
    std::wstring commandLine = L"\"" + program + L"\" no-htmlindex p:vcamchannel=" + channel +
                               L" \"p:global:logoutput=" + log + L"\"";
    if (program.empty() || !StartProcess(program.c_str(), commandLine.data(), FALSE, startup, process)) {
        printf("cannot start the program (%lu)\n", GetLastError());
        return 1;
    }
    WindowSearch search{process.dwProcessId};
    Check(WaitUntil([&] {
              EnumWindows(FindMainWindow, LPARAM(&search));
              return search.found != nullptr;
          },
                    kWaitMs),
          "the main window");

    HANDLE client = OpenPipe(channel);
    Check(client != INVALID_HANDLE_VALUE, "the client connected to the virtual-camera pipe");
    if (client != INVALID_HANDLE_VALUE) {
        std::wstring first, second;
        Check(ReceiveText(client, first) && ReceiveText(client, second), "two messages");
        Sleep(300);
        DWORD waiting = 1;
        Check(PeekNamedPipe(client, nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0, "and nothing more");

        Node channelNode;
        size_t at = 0;
        const bool parsed = ParseNode(first, at, channelNode);
        const std::wstring& value = channelNode.value;
        const size_t brace = value.find(L'{');
        Check(parsed && channelNode.name == L"channel" && brace != std::wstring::npos &&
                  value.size() == brace + 38 + 6 && value.compare(value.size() - 6, 6, L"_VIDEO") == 0,
              "the channel: the instance, the client's GUID, _VIDEO");
        const std::wstring target = value.substr(0, value.size() - 6);

        Node types;
        at = 0;
        Check(ParseNode(second, at, types) && types.name == L"mtyp" && types.children.size() == 81 &&
                  types.children.back().name == L"defaultformat",
              "81 media types, the default last");
        if (types.children.size() == 81) {
            const Node& last = types.children.back();
            const Node* format = last.Child(L"format");
            const std::vector<BYTE> info = format ? FromBase64(format->value) : std::vector<BYTE>();
            int32_t width = 0, height = 0;
            if (info.size() == 88) {
                memcpy(&width, info.data() + 52, 4);
                memcpy(&height, info.data() + 56, 4);
            }
            const Node* size = last.Child(L"lSampleSize");
            Check(width == 1920 && height == 1080 && size && size->value == L"3110400",
                  "the default: NV12 1920x1080 of 3110400 bytes");
        }

        // A format: the output's graph writes to the client's target and runs.
        const std::string targetText = "file=\"" + Narrow(target) + "\"";
        Check(SendText(client, FormatCommand()), "format sent");
        Check(WaitUntil([&] { return Count(ReadAll(journal), targetText) > 0; }), "the output graph for the client");
        Check(WaitUntil([&] { return Count(ReadAll(journal), "graph: SetParameter(state\\state, running)") > 0; }),
              "the graph runs");
        // Activity: the graph's source is looked up for its picture switch.
        const std::string lookup = "graph: GetNode(Live:VideoSource)";
        const size_t before = Count(ReadAll(journal), lookup);
        Check(SendText(client, L"active=1"), "active sent");
        Check(WaitUntil([&] { return Count(ReadAll(journal), lookup) > before; }), "the picture switch");

        // Another client announcing an oversize body: only it is dropped.
        HANDLE other = OpenPipe(channel);
        std::wstring ignored;
        Check(other != INVALID_HANDLE_VALUE && ReceiveText(other, ignored) && ReceiveText(other, ignored),
              "a second client");
        const uint32_t oversize = 0x7FFFFFF0, tag = 0x6D736720;
        WriteAll(other, &oversize, 4);
        WriteAll(other, &tag, 4);
        BYTE byte = 0;
        DWORD read = 0;
        Check(!ReadFile(other, &byte, 1, &read, nullptr), "the oversize client is dropped");
        CloseHandle(other);
        const size_t beforeSecond = Count(ReadAll(journal), lookup);
        Check(SendText(client, L"active=0"), "the first client is still heard");
        Check(WaitUntil([&] { return Count(ReadAll(journal), lookup) > beforeSecond; }), "and served");

        // A client that asks for acknowledgements and never reads them.
        const SIZE_T memoryBefore = WorkingSet(process.hProcess);
        HANDLE deaf = OpenPipe(channel);
        Check(deaf != INVALID_HANDLE_VALUE, "a client that never reads");
        const std::vector<BYTE> shared = SharedMessageFrame();
        constexpr int kAsked = 4000;
        int written = 0;
        while (written < kAsked && WriteAll(deaf, shared.data(), DWORD(shared.size()))) ++written;
        printf("%d of %d messages went before the link ended\n", written, kAsked);
        Check(written < kAsked, "its link ends at the bound of what waits for it");
        CloseHandle(deaf);
        const SIZE_T margin = 48u << 20;
        SIZE_T memoryAfter = 0;
        Check(memoryBefore > 0 &&
                  WaitUntil([&] { return (memoryAfter = WorkingSet(process.hProcess)) < memoryBefore + margin; }),
              "the studio's memory is back near where it was");
        printf("working set %zu MiB before, %zu MiB after\n", size_t(memoryBefore >> 20), size_t(memoryAfter >> 20));
        const std::string logged = ReadAll(log);
        const size_t failures = Count(logged, "MOpen failed");
        printf("%zu failed mappings logged\n", failures);
        Check(failures > 0 && failures <= 16 && Count(logged, "further lines of this link are left out") == 1,
              "the log holds a few of its lines, then says it leaves the rest out");

        // The client leaves: its graph goes.
        const size_t released = Count(ReadAll(journal), "graph: Released()");
        CloseHandle(client);
        Check(WaitUntil([&] { return Count(ReadAll(journal), "graph: Released()") > released; }),
              "the disconnect releases the output's graph");
    }

    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    const bool ended = WaitForSingleObject(process.hProcess, kWaitMs) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &exitCode);
    Check(ended && exitCode == 0, "WM_CLOSE ends the program with 0");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileW(journal.c_str());
    DeleteFileW(log.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryKey);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    printf(g_failures ? "FAIL\n" : "PASS\n");
    return g_failures ? 1 : 0;
}
