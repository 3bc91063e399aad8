// Page functions of files and the system: whole files as Base64, the frame size
// of Flash movie files, device-change subscriptions, the encoder check and the
// file dialogs (through a stand-in of the system's dialogs).
#include <zlib.h>

#include <atomic>
#include <string>
#include <thread>

#include "FakeFileDialog.h"
#include "HtmlExternalCalls.h"
#include "app/GlobalScriptContext.h"
#include "interfaces/RenderEngine.h"
#include "platform/Handles.h"

namespace {

class HtmlExternalFiles : public HtmlExternalCalls {
protected:
    void TearDown() override
    {
        for (const std::wstring& path : written) ::DeleteFileW(path.c_str());
        owner.m_renderEngine.Reset();
        HtmlExternalCalls::TearDown();
    }
    // A file of the test's own in the temporary folder.
    std::wstring Write(const wchar_t* name, const std::string& bytes)
    {
        wchar_t folder[MAX_PATH];
        ::GetTempPathW(MAX_PATH, folder);
        const std::wstring path = std::wstring(folder) + name;
        UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD done = 0;
        if (file) ::WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &done, nullptr);
        written.push_back(path);
        return path;
    }
    std::vector<std::wstring> written;
};

// A movie header of 'signature' with a frame of 'width' by 'height' twips (15-bit
// fields), the frame rate and count, claiming 'length' bytes.
std::string MovieHeader(const char* signature, int width, int height, uint32_t length)
{
    std::string body(21, '\0');
    size_t bit = 0;
    const auto put = [&](uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i, ++bit)
            if ((value >> i) & 1) body[bit / 8] = char(body[bit / 8] | (0x80 >> (bit % 8)));
    };
    put(15, 5);
    for (const int value : {0, width, 0, height}) put(uint32_t(value), 15);
    if (signature[0] == 'C') {
        uLongf size = compressBound(uLong(body.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                 uLong(body.size()));
        body = packed.substr(0, size);
    }
    std::string header(signature, 3);
    header += char(10);
    for (int i = 0; i < 4; ++i) header += char((length >> (8 * i)) & 0xFF);
    return header + body;
}

TEST_F(HtmlExternalFiles, FileContentIsBase64AndEmptyOrMissingFilesAreANullText)
{
    const struct {
        std::string bytes;
        const wchar_t* reply;  // null: a null text
    } cases[] = {{"abc", L"YWJj"}, {"ab", L"YWI="}, {"", nullptr}};
    for (const auto& c : cases) {
        Variant reply;
        ASSERT_EQ(Call(L"GetFileContent", {Variant(Write(L"corvix-content.bin", c.bytes).c_str())}, reply), S_OK);
        ASSERT_EQ(reply.vt, VT_BSTR) << c.bytes;
        if (c.reply) {
            EXPECT_STREQ(reply.bstrVal, c.reply);
        } else {
            EXPECT_EQ(reply.bstrVal, nullptr);
        }
    }
    Variant missing;
    ASSERT_EQ(Call(L"GetFileContent", {Variant(L"C:\\no\\such\\file")}, missing), S_OK);
    EXPECT_EQ(missing.vt, VT_BSTR);
    EXPECT_EQ(missing.bstrVal, nullptr);
    EXPECT_EQ(Call(L"GetFileContent", {}, missing), E_INVALIDARG);
}

TEST_F(HtmlExternalFiles, APageWithAnIdentityReadsFilesOnlyWithItsGrant)
{
    const std::wstring path = Write(L"corvix-granted.bin", "abc");
    ComPtr<CGlobalScriptContext> named;
    ASSERT_EQ(owner.GetScriptDllContext(named, L"X", true), S_OK);
    named->SetPageText(L"<p>X</p>");
    dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
    Variant reply;
    EXPECT_EQ(Call(L"GetFileContent", {Variant(path.c_str())}, reply), E_ACCESSDENIED);
    EXPECT_EQ(reply.vt, VT_EMPTY);
    dialog.SetIdentity(L"Y", CControlHtmlDlg::kDefaultAccess);
    EXPECT_EQ(Call(L"GetFileContent", {Variant(path.c_str())}, reply), E_FAIL);
}

TEST_F(HtmlExternalFiles, MovieSizesComeFromPlainAndCompressedHeadersWhateverLengthTheyClaim)
{
    const struct {
        std::string bytes;
        const wchar_t* reply;  // null: VT_NULL
    } cases[] = {
        {MovieHeader("FWS", 11000, 8000, 50), L"550,400"},
        {MovieHeader("CWS", 11000, 8000, 50), L"550,400"},
        {MovieHeader("CWS", 11000, 8000, 0xFFFFFFF0u), L"550,400"},
        {MovieHeader("FWS", 209, 210, 50), L"10,11"},  // to the nearest pixel
        {MovieHeader("GWS", 11000, 8000, 50), nullptr},
        {std::string("FWS\x0a", 4), nullptr},  // ends before the rectangle
        {MovieHeader("CWS", 11000, 8000, 50).substr(0, 10), nullptr},
    };
    for (const auto& c : cases) {
        Variant reply;
        ASSERT_EQ(Call(L"GetSwfSize", {Variant(Write(L"corvix-movie.swf", c.bytes).c_str())}, reply), S_OK);
        if (!c.reply) {
            EXPECT_EQ(reply.vt, VT_NULL) << c.bytes.substr(0, 3);
            continue;
        }
        EXPECT_EQ(reply.ToString(), CString(c.reply)) << c.bytes.substr(0, 3);
    }
}

// Below full access the movie and icon functions open files on this machine's
// drives only; the program's own pages open any path.
TEST_F(HtmlExternalFiles, MovieAndIconFilesBelowFullAccessAreOnTheDrives)
{
    const std::wstring movie = Write(L"corvix-reach.swf", MovieHeader("FWS", 11000, 8000, 50));
    dialog.SetIdentity(L"plugin", CControlHtmlDlg::kDefaultAccess);
    for (const wchar_t* name : {L"GetSwfSize", L"SetDialogIcon", L"SetParentIcon"}) {
        for (const wchar_t* path : {L"\\\\pages.example\\share\\m.swf", L"\\\\.\\pipe\\m", L"m.swf",
                                    L"//pages.example/share/m.swf"}) {
            Variant refused;
            EXPECT_EQ(Call(name, {Variant(path)}, refused), E_ACCESSDENIED) << name << " " << path;
            EXPECT_EQ(refused.vt, VT_EMPTY) << name;
        }
    }
    Variant size;
    ASSERT_EQ(Call(L"GetSwfSize", {Variant(movie.c_str())}, size), S_OK);
    EXPECT_EQ(size.ToString(), L"550,400");
    Variant icon;
    ASSERT_EQ(Call(L"SetDialogIcon", {Variant(L"C:\\no\\such.ico")}, icon), S_OK);
    EXPECT_EQ(icon.boolVal, VARIANT_FALSE);

    dialog.SetIdentity(L"", CControlHtmlDlg::kDefaultAccess);
    const std::wstring deviceForm = L"\\\\?\\" + movie;
    ASSERT_EQ(Call(L"GetSwfSize", {Variant(deviceForm.c_str())}, size), S_OK);
    EXPECT_EQ(size.ToString(), L"550,400");
}

TEST_F(HtmlExternalFiles, CursorPixelAndCompositionReplies)
{
    Variant moved, cursor;
    ASSERT_EQ(Call(L"SetCursorPos", {Variant(L"40"), Variant(L"30")}, moved), S_OK);
    EXPECT_EQ(moved.boolVal, VARIANT_TRUE);
    ASSERT_EQ(Call(L"GetCursorPos", {}, cursor), S_OK);
    EXPECT_EQ(cursor.ToString(), CString(L"40,30"));
    EXPECT_EQ(Call(L"SetCursorPos", {Variant(L"40")}, moved), E_INVALIDARG);
    EXPECT_EQ(Call(L"GetScreenPixel", {Variant(L"40")}, moved), E_INVALIDARG);
    EXPECT_EQ(Call(L"GetScreenPixel", {Variant(L"40"), Variant(int32_t(3))}, moved), E_INVALIDARG);

    Variant composition;
    owner.m_dwmIsCompositionEnabled = nullptr;
    ASSERT_EQ(Call(L"GetCompositionEnabled", {}, composition), S_OK);
    EXPECT_EQ(composition.ToString(), CString(L"not available"));
}

TEST_F(HtmlExternalFiles, AFrameSubscribesToDeviceChangesOnceAndTheLastOneGoesWithTheRegistration)
{
    for (int i = 0; i < 2; ++i) {
        Variant reply;
        EXPECT_EQ(Call(L"DeviceChangeSubscribe", {}, reply), S_FALSE);
        EXPECT_EQ(reply.vt, VT_BOOL);
    }
    EXPECT_EQ(dialog.m_deviceSubscribers.size(), 1u);
    const bool registered = dialog.m_deviceNotification != nullptr;
    Variant gone;
    EXPECT_EQ(Call(L"DeviceChangeUnsubscribe", {}, gone), S_FALSE);
    EXPECT_TRUE(dialog.m_deviceSubscribers.empty());
    EXPECT_EQ(gone.boolVal, dialog.m_deviceNotification ? VARIANT_FALSE : VARIANT_TRUE);
    if (registered) {
        EXPECT_EQ(dialog.m_deviceNotification, nullptr);
    }
}

TEST_F(HtmlExternalFiles, TheEncoderCheckAnswersTheCreationStatusUnsigned)
{
    ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(ScriptStandin(ControlOf(owner.m_renderEngine.Get()).Get(), L"hr:CreateObject", L"0x80004005"), S_OK);
    Variant id;
    ASSERT_EQ(Call(L"CheckEncoderAvailHW", {Variant(L"h264")}, id), S_OK);
    ASSERT_EQ(id.vt, VT_I4);
    EXPECT_TRUE(Ran(FormatString(L"OnAsyncCallback(%d, 2147500037);, f)", int(id.lVal))));
    EXPECT_EQ(Call(L"CheckEncoderAvailHW", {}, id), E_INVALIDARG);
}

// Scripts every graph of the set-up ("<target type>,<source extreader>") made from now on.
void ScriptSetup(const wchar_t* key, const wchar_t* setup, const wchar_t* value)
{
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(FormatString(L"%s:%s", key, setup)), BStr(value));
}

TEST_F(HtmlExternalFiles, TheLongestDurationOfTheSetUpsThatBuildWins)
{
    ScriptSetup(L"duration", L"nullrender,1", L"100");
    ScriptSetup(L"duration", L"nullrender,0", L"250");
    ScriptSetup(L"duration", L"render,0", L"200");
    int64_t duration = 0;
    EXPECT_EQ(dialog.GetMediaDuration(L"C:\\m\\a*b.mp4", duration), S_OK);
    EXPECT_EQ(duration, 250);
    const ComPtr<IStandinControl> first = FindStandin(L"graph", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(StandinDocumentValue(first.Get(), 0, L"source\\videofile"), CString(L"C:\\m\\a*b.mp4*0"));
    EXPECT_EQ(StandinDocumentValue(first.Get(), 0, L"source\\audiofile"), CString(L"C:\\m\\a*b.mp4*0"));
    EXPECT_EQ(StandinDocumentValue(first.Get(), 0, L"target\\video\\extcopy"), CString(L"0"));
    const ComPtr<IStandinControl> third = FindStandin(L"graph", 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(StandinDocumentValue(third.Get(), 0, L"target\\video\\rendprior"), CString(L"EVR"));

    int64_t larger = 300;
    EXPECT_EQ(dialog.GetMediaDuration(L"x.mp4", larger), S_OK);
    EXPECT_EQ(larger, 300);
    EXPECT_EQ(dialog.GetMediaDuration(nullptr, larger), E_POINTER);
}

TEST_F(HtmlExternalFiles, OnlyTheRenderSetUpBuildsAndThePageHearsTheEscapedPath)
{
    ScriptSetup(L"buildfail", L"nullrender,1", L"1");
    ScriptSetup(L"buildfail", L"nullrender,0", L"1");
    ScriptSetup(L"duration", L"nullrender,0", L"900");
    ScriptSetup(L"duration", L"render,0", L"250");
    Variant reply;
    ASSERT_EQ(Call(L"GetVideoDuration", {Variant(L"C:\\m\\a b.mp4")}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_BOOL);
    EXPECT_TRUE(Ran(L"OnGetVideoDuration(\"C:%5cm%5ca%20b.mp4\", 250);, f)"));

    ScriptSetup(L"buildfail", L"render,0", L"1");
    Variant failed;
    ASSERT_EQ(Call(L"GetVideoDuration", {Variant(L"b.mp4")}, failed), S_OK);
    EXPECT_TRUE(Ran(L"OnGetVideoDurationFailed(\"b.mp4\");, f)"));
    EXPECT_EQ(Call(L"GetVideoDuration", {}, failed), S_FALSE);
}

class HtmlFileDialogs : public HtmlExternalFiles {
protected:
    bool Logged(const std::wstring& line)
    {
        for (const std::wstring& entry : dialogs.script.journal)
            if (entry == line) return true;
        return false;
    }
    FakeFileDialogs dialogs;
};

TEST_F(HtmlFileDialogs, OpenAndSaveDialogsAnswerTheirPathsAndPassTheirSettings)
{
    const struct {
        const wchar_t* name;
        const wchar_t* flags;
        std::vector<std::wstring> chosen;
        const wchar_t* reply;
        const wchar_t* options;
    } cases[] = {
        {L"OpenFileDialog", L"512", {L"C:\\a", L"C:\\b", L"C:\\c"}, L"C:\\a|C:\\b|C:\\c", L"options 0x200"},
        {L"OpenFileDialog", L"0", {L"C:\\a", L"C:\\b"}, L"C:\\a", L"options 0x0"},
        {L"OpenFileDialog", L"512", {L"C:\\a", L"", L"C:\\c"}, L"C:\\a|C:\\c", L"options 0x200"},
        {L"SaveFileDialog", L"512", {L"C:\\s", L"C:\\t"}, L"C:\\s", L"options 0x0"},
        // Hook and template flags name what is never supplied.
        {L"OpenFileDialog", L"736", {L"C:\\a", L"C:\\b"}, L"C:\\a|C:\\b", L"options 0x200"},
    };
    for (const auto& c : cases) {
        dialogs.script.chosen = c.chosen;
        int32_t countWhileShown = 0;
        dialogs.script.whileShown = [&](HWND) { countWhileShown = dialog.m_fileDialogCount; };
        Variant reply;
        ASSERT_EQ(Call(c.name, {Variant(L"txt"), Variant(L"start.txt"), Variant(c.flags),
                                Variant(L"Text (*.txt)|*.txt|All|*.*||")},
                       reply),
                  S_OK)
            << c.name << c.flags;
        EXPECT_EQ(reply.ToString(), CString(c.reply)) << c.name << c.flags;
        EXPECT_TRUE(Logged(c.options)) << c.name << c.flags;
        EXPECT_TRUE(Logged(L"extension txt"));
        EXPECT_TRUE(Logged(L"name start.txt"));
        EXPECT_TRUE(Logged(L"filter Text (*.txt)=*.txt"));
        EXPECT_TRUE(Logged(L"filter All=*.*"));
        EXPECT_EQ(countWhileShown, 1);
        EXPECT_EQ(dialog.m_fileDialogCount, 0);
    }
}

TEST_F(HtmlFileDialogs, FolderPickersIgnoreExtensionAndFilterAndCancelsAnswerNull)
{
    dialogs.script.chosen = {L"C:\\windows"};
    Variant reply;
    ASSERT_EQ(Call(L"OpenFolderDialog", {Variant(L"C:\\windows"), Variant(L"0")}, reply), S_OK);
    EXPECT_EQ(reply.ToString(), CString(L"C:\\windows"));
    EXPECT_TRUE(Logged(L"options 0x20"));  // picks folders
    for (const std::wstring& entry : dialogs.script.journal) {
        EXPECT_NE(entry.rfind(L"filter", 0), 0u) << entry;
        EXPECT_NE(entry.rfind(L"extension", 0), 0u) << entry;
    }

    // One filter without its closing bars.
    dialogs.script.chosen = {};
    Variant cancelled;
    ASSERT_EQ(Call(L"OpenFileDialog", {Variant(L""), Variant(L""), Variant(L"0"), Variant(L"Images|*.png")},
                   cancelled),
              S_OK);
    EXPECT_EQ(cancelled.vt, VT_NULL);
    EXPECT_TRUE(Logged(L"filter Images=*.png"));

    Variant id;
    ASSERT_EQ(Call(L"SaveFileDialogAsync", {}, id), S_OK);
    ASSERT_EQ(id.vt, VT_I4);
    EXPECT_TRUE(Ran(FormatString(L"OnAsyncCallback(%d, null);, f)", int(id.lVal))));

    dialogs.script.chosen = {L"C:\\a\"b\\c"};
    Variant chosen;
    ASSERT_EQ(Call(L"OpenFileDialogAsync", {}, chosen), S_OK);
    EXPECT_TRUE(Ran(FormatString(L"OnAsyncCallback(%d, \"C:\\\\a\\\"b\\\\c\");, f)", int(chosen.lVal))));
}

TEST_F(HtmlFileDialogs, AnAutoDialogStaysOpenAndTheCursorComesBackInside)
{
    dialog.m_auto = 1;
    ASSERT_TRUE(::SetWindowPos(dialog.m_hWnd, nullptr, 100, 100, 200, 150, SWP_NOZORDER | SWP_SHOWWINDOW));
    dialogs.script.chosen = {L"C:\\a"};
    dialogs.script.whileShown = [](HWND) { ::SetCursorPos(600, 20); };
    Variant reply;
    ASSERT_EQ(Call(L"OpenFileDialog", {}, reply), S_OK);
    POINT cursor{};
    ASSERT_TRUE(::GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 290);
    EXPECT_EQ(cursor.y, 110);
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
}

// The system's own open dialog, answered as a user would from another thread:
// the file's path typed into the name field, then OK.
struct DialogAnswerer {
    static BOOL CALLBACK FindDialog(HWND window, LPARAM found)
    {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, int(std::size(name)));
        if (!::IsWindowVisible(window) || wcscmp(name, L"#32770") != 0) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    static BOOL CALLBACK FindEdit(HWND window, LPARAM found)
    {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, int(std::size(name)));
        if (!::IsWindowVisible(window) || wcscmp(name, L"Edit") != 0) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    // Waits up to ten seconds for the dialog of 'thread', then answers it.
    void Run(DWORD thread, std::wstring path)
    {
        for (int tries = 0; tries < 1000 && !stop; ++tries, ::Sleep(10)) {
            HWND dialog = nullptr, edit = nullptr;
            ::EnumThreadWindows(thread, &FindDialog, LPARAM(&dialog));
            if (dialog) ::EnumChildWindows(dialog, &FindEdit, LPARAM(&edit));
            if (!edit) continue;
            ::SendMessageW(edit, WM_SETTEXT, 0, LPARAM(path.c_str()));
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(dialog, IDOK)));
            answered = true;
            return;
        }
    }
    std::atomic<bool> stop{false}, answered{false};
};

TEST_F(HtmlExternalFiles, TheSystemsOpenDialogAnswersThePathTheUserTyped)
{
    const std::wstring path = Write(L"corvix-dialog-answer.txt", "x");
    DialogAnswerer answerer;
    std::thread helper(&DialogAnswerer::Run, &answerer, ::GetCurrentThreadId(), path);
    Variant reply;
    const HRESULT hr = Call(L"OpenFileDialog", {Variant(L"txt"), Variant(L""), Variant(L"0"),
                                                Variant(L"Text (*.txt)|*.txt||")},
                            reply);
    answerer.stop = true;
    helper.join();
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(answerer.answered);
    EXPECT_EQ(CString(reply.ToString()).MakeLower(), CString(path.c_str()).MakeLower());
    EXPECT_EQ(dialog.m_fileDialogCount, 0);
}

} // namespace
