// The file verbs over doubles of the shell: the file operation that recycles,
// the programs registered for a type with their icons, and opening a file
// with one of them.
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "common/FakeClassObject.h"
#include "core/Base64Codec.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/ShellCalls.h"
#include "standins/FakeCom.h"
#include "StartedInstance.h"

namespace {

using device_fakes::CoTaskCopy;

// ---- the recycle bin's file operation ----------------------------------------------------------

struct RecycleBin {
    DWORD operationFlags = 0;
    DWORD itemFlags = TSF_DELETE_RECYCLE_IF_POSSIBLE;  // what the shell tells the sink before a delete
    bool sinkGiven = false;
};

// Deletes its item unless the sink it was given stops the delete.
class FakeFileOperation final : public IFileOperation, public device_fakes::FakeCounted {
public:
    explicit FakeFileOperation(std::shared_ptr<RecycleBin> bin) : m_bin(std::move(bin)) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        return device_fakes::QueryAs<IFileOperation>(this, iid, object);
    }
    FAKE_REFCOUNT
    STDMETHODIMP SetOperationFlags(DWORD flags) override
    {
        m_bin->operationFlags = flags;
        return S_OK;
    }
    STDMETHODIMP DeleteItem(IShellItem* item, IFileOperationProgressSink* sink) override
    {
        m_item = item;
        m_sink = sink;
        m_bin->sinkGiven = sink != nullptr;
        return S_OK;
    }
    STDMETHODIMP PerformOperations() override
    {
        if (m_sink && FAILED(m_sink->PreDeleteItem(m_bin->itemFlags, m_item.Get()))) {
            m_aborted = TRUE;
            return S_OK;
        }
        LPWSTR path = nullptr;
        RETURN_IF_FAILED(m_item->GetDisplayName(SIGDN_FILESYSPATH, &path));
        const BOOL deleted = ::DeleteFileW(path);
        CoTaskMemFree(path);
        return deleted ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetAnyOperationsAborted(BOOL* aborted) override
    {
        *aborted = m_aborted;
        return S_OK;
    }
    STDMETHODIMP Advise(IFileOperationProgressSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetProgressMessage(LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP SetProgressDialog(IOperationsProgressDialog*) override { return E_NOTIMPL; }
    STDMETHODIMP SetProperties(IPropertyChangeArray*) override { return E_NOTIMPL; }
    STDMETHODIMP SetOwnerWindow(HWND) override { return E_NOTIMPL; }
    STDMETHODIMP ApplyPropertiesToItem(IShellItem*) override { return E_NOTIMPL; }
    STDMETHODIMP ApplyPropertiesToItems(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP RenameItem(IShellItem*, LPCWSTR, IFileOperationProgressSink*) override { return E_NOTIMPL; }
    STDMETHODIMP RenameItems(IUnknown*, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP MoveItem(IShellItem*, IShellItem*, LPCWSTR, IFileOperationProgressSink*) override { return E_NOTIMPL; }
    STDMETHODIMP MoveItems(IUnknown*, IShellItem*) override { return E_NOTIMPL; }
    STDMETHODIMP CopyItem(IShellItem*, IShellItem*, LPCWSTR, IFileOperationProgressSink*) override { return E_NOTIMPL; }
    STDMETHODIMP CopyItems(IUnknown*, IShellItem*) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteItems(IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP NewItem(IShellItem*, DWORD, LPCWSTR, LPCWSTR, IFileOperationProgressSink*) override
    {
        return E_NOTIMPL;
    }

private:
    std::shared_ptr<RecycleBin> m_bin;
    ComPtr<IShellItem> m_item;
    ComPtr<IFileOperationProgressSink> m_sink;
    BOOL m_aborted = FALSE;
};

// ---- programs registered for a type ------------------------------------------------------------

struct Program {
    const wchar_t* name;
    const wchar_t* uiName;
    CString icon;  // empty: GetIconLocation fails
    int iconIndex = 0;
};

struct Invocation {
    DWORD thread;
    bool withData;
    CString program;
};

// What the shell's table answers in these tests.
struct Registrations {
    std::map<CString, std::vector<Program>> byType;
    std::vector<Invocation> invocations;
    CString shown;  // the item a folder window was opened on
};
Registrations* g_registered = nullptr;

class FakeAssocHandler final : public IAssocHandler, public device_fakes::FakeCounted {
public:
    explicit FakeAssocHandler(Program program) : m_program(std::move(program)) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        return device_fakes::QueryAs<IAssocHandler>(this, iid, object);
    }
    FAKE_REFCOUNT
    STDMETHODIMP GetName(LPWSTR* name) override { return CoTaskCopy(m_program.name, name); }
    STDMETHODIMP GetUIName(LPWSTR* name) override { return CoTaskCopy(m_program.uiName, name); }
    STDMETHODIMP GetIconLocation(LPWSTR* path, int* index) override
    {
        if (m_program.icon.IsEmpty()) return E_FAIL;
        *index = m_program.iconIndex;
        return CoTaskCopy(m_program.icon, path);
    }
    STDMETHODIMP IsRecommended() override { return S_OK; }
    STDMETHODIMP MakeDefault(LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(IDataObject* data) override
    {
        g_registered->invocations.push_back({GetCurrentThreadId(), data != nullptr, m_program.name});
        return S_OK;
    }
    STDMETHODIMP CreateInvoker(IDataObject*, IAssocHandlerInvoker**) override { return E_NOTIMPL; }

private:
    Program m_program;
};

class FakeHandlerList final : public IEnumAssocHandlers, public device_fakes::FakeCounted {
public:
    explicit FakeHandlerList(std::vector<Program> programs) : m_programs(std::move(programs)) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        return device_fakes::QueryAs<IEnumAssocHandlers>(this, iid, object);
    }
    FAKE_REFCOUNT
    STDMETHODIMP Next(ULONG count, IAssocHandler** handlers, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        if (count != 1 || m_next >= m_programs.size()) return S_FALSE;
        *handlers = new FakeAssocHandler(m_programs[m_next++]);
        if (fetched) *fetched = 1;
        return S_OK;
    }

private:
    std::vector<Program> m_programs;
    size_t m_next = 0;
};

HRESULT FakeEnumHandlers(PCWSTR type, ASSOC_FILTER filter, IEnumAssocHandlers** handlers)
{
    if (filter != ASSOC_FILTER_RECOMMENDED) return E_INVALIDARG;
    *handlers = new FakeHandlerList(g_registered->byType[type]);
    return S_OK;
}

// The default programs of the types: ".mp4" opens with the player, ".avi" with
// a viewer whose friendly name is empty, and ".mkv" names an executable but no
// friendly name. A null text is a failing query.
struct DefaultProgram {
    const wchar_t* type;
    const wchar_t* friendlyName;
    const wchar_t* executable;
};
constexpr DefaultProgram kDefaultPrograms[] = {
    {L".mp4", L"Player", L"C:\\players\\player.exe"},
    {L".avi", L"", L"C:\\viewers\\viewer.exe"},
    {L".mkv", nullptr, L"C:\\players\\player.exe"},
};

HRESULT FakeQueryString(ASSOCF, ASSOCSTR what, LPCWSTR type, LPCWSTR, LPWSTR out, DWORD* size)
{
    const auto found = std::find_if(std::begin(kDefaultPrograms), std::end(kDefaultPrograms),
                                    [&](const DefaultProgram& program) { return wcscmp(type, program.type) == 0; });
    const wchar_t* text = found == std::end(kDefaultPrograms) ? nullptr
                          : what == ASSOCSTR_FRIENDLYAPPNAME  ? found->friendlyName
                                                              : found->executable;
    if (!text) return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
    const DWORD needed = DWORD(wcslen(text) + 1);
    if (!out || *size < needed) {
        *size = needed;
        return out ? E_POINTER : S_FALSE;
    }
    wcscpy(out, text);
    *size = needed;
    return S_OK;
}

// "@" followed by a file's path names that file.
HRESULT FakeLoadIndirectString(PCWSTR source, PWSTR out, UINT size, void**)
{
    return wcscpy_s(out, size, source + 1) == 0 ? S_OK : E_FAIL;
}

HRESULT FakeOpenFolder(PCIDLIST_ABSOLUTE item, UINT, PCUITEMID_CHILD_ARRAY, DWORD)
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(item, path)) return E_FAIL;
    g_registered->shown = path;
    return S_OK;
}

class FileOperationDoubles : public StartedInstance {
protected:
    void SetUp() override
    {
        StartedInstance::SetUp();
        m_saved = CurrentShellCalls();
        CurrentShellCalls().assocEnumHandlers = &FakeEnumHandlers;
        CurrentShellCalls().assocQueryString = &FakeQueryString;
        CurrentShellCalls().loadIndirectString = &FakeLoadIndirectString;
        CurrentShellCalls().openFolderAndSelectItems = &FakeOpenFolder;
        g_registered = &m_registered;
    }
    void TearDown() override
    {
        StartedInstance::TearDown();
        CurrentShellCalls() = m_saved;
        g_registered = nullptr;
    }
    static std::string Base64(const std::string& bytes)
    {
        std::string text;
        CBase64Codec().Encode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), text);
        return text;
    }

    ShellCalls m_saved{};
    Registrations m_registered;
};

TEST_F(FileOperationDoubles, TheRecycleBinTakesAFileOrItStays)
{
    auto bin = std::make_shared<RecycleBin>();
    ClassRegistration registration(CLSID_FileOperation,
                                   std::make_shared<FakeClassFactory<FakeFileOperation, RecycleBin>>(bin));
    ASSERT_EQ(registration.Result(), S_OK);
    WriteFileBytes(Media(L"a.mp4"), "a");
    // Without the recycle flag the shell would delete the file for good.
    bin->itemFlags = 0;
    const CString refused = Verb(L"MoveToRecycleBin", {L"a.mp4"});
    EXPECT_TRUE(StringStartsWith(refused, L"result:2147500036(")) << refused.GetString();
    EXPECT_TRUE(Exists(Media(L"a.mp4")));
    EXPECT_EQ(bin->operationFlags, DWORD(FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
    EXPECT_TRUE(bin->sinkGiven);

    bin->itemFlags = TSF_DELETE_RECYCLE_IF_POSSIBLE;
    EXPECT_EQ(Verb(L"MoveToRecycleBin", {L"a.mp4"}), L"result:0");
    EXPECT_FALSE(Exists(Media(L"a.mp4")));
}

TEST_F(FileOperationDoubles, EachRegisteredProgramIsOneElement)
{
    const std::string logo("\x89PNG\r\n\x1a\n\0logo", 13);
    WriteFileBytes(m_scratch.File(L"logo.png"), logo);
    WriteFileBytes(m_scratch.File(L"huge.png"), std::string(2 * 1024 * 1024, 'x'));
    m_registered.byType[L".mp4"] = {
        {L"C:\\players\\player.exe", L"Player Deluxe", L"@" + m_scratch.File(L"logo.png")},
        {L"C:\\viewers\\viewer.exe", L"Player", L""},
        {L"C:\\editors\\editor.exe", L"Editor", L"@" + m_scratch.File(L"huge.png")},
    };
    const CString xml = Verb(L"GetAssociatedPrograms", {L"clip.mp4"});
    const CString expected =
        L"<?xml version='1.0' encoding='UTF-8'?>\r\n<AssociatedPrograms>\r\n"
        L"\t<AssocProg index=\"0\" name=\"C:\\players\\player.exe\" uiname=\"Player Deluxe\" default=\"true\" icon=\"" +
        CString(Base64(logo).c_str()) +
        L"\"/>\r\n"
        L"\t<AssocProg index=\"1\" name=\"C:\\viewers\\viewer.exe\" uiname=\"Player\" default=\"true\"/>\r\n"
        L"\t<AssocProg index=\"2\" name=\"C:\\editors\\editor.exe\" uiname=\"Editor\" default=\"false\"/>\r\n"
        L"</AssociatedPrograms>\r\n";
    EXPECT_EQ(xml, expected);

    // A program's own icon is a PNG; a type without a default program marks none.
    m_registered.byType[L".mov"] = {{L"C:\\players\\player.exe", L"Player", L"shell32.dll", 3}};
    const CString withIcon = Verb(L"GetAssociatedPrograms", {L"clip.mov"});
    const int start = withIcon.Find(L"icon=\"") + 6;
    ASSERT_GT(start, 6) << withIcon.GetString();
    const std::string text = ToUtf8(withIcon.Mid(start, withIcon.Find(L'"', start) - start).GetString());
    std::string png(CBase64Codec::GetDecodedLength(text.size()), '\0');
    size_t length = png.size();
    ASSERT_EQ(CBase64Codec().DecodeBlock(text.data(), text.size(), reinterpret_cast<BYTE*>(png.data()), &length), S_OK);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(withIcon.Find(L"default=\"false\""), -1);

    // An empty friendly name still lets the executable name the default; a
    // failing friendly-name query marks none, whatever the executable.
    const std::vector<Program> programs = {{L"C:\\players\\player.exe", L"Player", L""},
                                           {L"C:\\viewers\\viewer.exe", L"Viewer", L""}};
    m_registered.byType[L".avi"] = m_registered.byType[L".mkv"] = programs;
    EXPECT_EQ(Verb(L"GetAssociatedPrograms", {L"clip.avi"}),
              L"<?xml version='1.0' encoding='UTF-8'?>\r\n<AssociatedPrograms>\r\n"
              L"\t<AssocProg index=\"0\" name=\"C:\\players\\player.exe\" uiname=\"Player\" default=\"false\"/>\r\n"
              L"\t<AssocProg index=\"1\" name=\"C:\\viewers\\viewer.exe\" uiname=\"Viewer\" default=\"true\"/>\r\n"
              L"</AssociatedPrograms>\r\n");
    EXPECT_EQ(Verb(L"GetAssociatedPrograms", {L"clip.mkv"}).Find(L"default=\"true\""), -1);

    EXPECT_EQ(Verb(L"GetAssociatedPrograms", {L"clip"}), L"result:2147942487");
}

TEST_F(FileOperationDoubles, AFileIsShownInItsFolder)
{
    WriteFileBytes(Media(L"clip.mp4"), "frames");
    EXPECT_EQ(Verb(L"OpenFileLocation", {L"clip.mp4"}), L"result:0");
    EXPECT_EQ(m_registered.shown.CompareNoCase(Media(L"clip.mp4")), 0) << m_registered.shown.GetString();
}

// Showing a file and listing its programs judge the path a name makes: dots
// inside a name, a subfolder and a trailing dot stay in the folder; a path
// that leaves it, the folder itself and streams are refused.
TEST_F(FileOperationDoubles, ShowingAndListingJudgeThePathANameMakes)
{
    CreateDirectoryW(Media(L"sub"), nullptr);
    for (const CString& file : {Media(L"a..b.mp4"), Media(L"x...y.txt"), Media(L"sub\\x.mp4"), m_scratch.File(L"x.mp4")})
        WriteFileBytes(file, "frames");
    m_registered.byType[L".mp4"] = {{L"C:\\players\\player.exe", L"Player", L""}};
    m_registered.byType[L".txt"] = {{L"C:\\editors\\editor.exe", L"Editor", L""}};
    const struct {
        const wchar_t* name;
        const wchar_t* shown;  // null: refused
    } cases[] = {
        {L"a..b.mp4", L"a..b.mp4"},
        {L"x...y.txt", L"x...y.txt"},
        {L"sub\\x.mp4", L"sub\\x.mp4"},
        {L"sub/x.mp4", L"sub\\x.mp4"},
        {L"sub\\..\\a..b.mp4", L"a..b.mp4"},
        {L"a..b.mp4.", L"a..b.mp4"},
        {L"..\\x.mp4", nullptr},
        {L"sub\\..\\..\\x.mp4", nullptr},
        {L".", nullptr},
        {L"sub\\..", nullptr},
        {L"a..b.mp4:s.mp4", nullptr},
        {L"C:x.mp4", nullptr},
        {L"\\\\?\\C:\\x.mp4", nullptr},
    };
    for (const auto& c : cases) {
        m_registered.shown.Empty();
        const CString shown = Verb(L"OpenFileLocation", {c.name});
        const CString listed = Verb(L"GetAssociatedPrograms", {c.name});
        if (!c.shown) {
            EXPECT_EQ(shown, L"result:2147942416") << c.name;
            EXPECT_EQ(listed, L"result:2147942416") << c.name;
            EXPECT_TRUE(m_registered.shown.IsEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(shown, L"result:0") << c.name;
        EXPECT_EQ(m_registered.shown.CompareNoCase(Media(c.shown)), 0) << c.name << L": " << m_registered.shown.GetString();
        EXPECT_TRUE(StringStartsWith(listed, L"<?xml")) << c.name << L": " << listed.GetString();
    }
}

// A drive root is its own folder: listed as the current directory, it is no
// name in itself, while its files are.
TEST_F(FileOperationDoubles, ADriveRootListedIsNoNameInItself)
{
    const CString clip = FormatString(L"corvix-shown-%lu.mp4", GetCurrentProcessId());
    WriteFileBytes(L"C:\\" + clip, "frames");
    m_registered.byType[L"."] = {{L"C:\\players\\player.exe", L"Player", L""}};
    FileManager manager(nullptr, L"mp4");
    BStr error, xml;
    ASSERT_EQ(manager.SetRoot(BStr(L"C:\\"), error.Put()), S_OK);
    for (const wchar_t* name : {L".", L"..", L"x\\.."}) {
        EXPECT_EQ(manager.OpenFileLocation(BStr(name)), HRESULT_FROM_WIN32(ERROR_CURRENT_DIRECTORY)) << name;
        EXPECT_EQ(manager.GetAssociatedPrograms(BStr(name), xml.Put()), HRESULT_FROM_WIN32(ERROR_CURRENT_DIRECTORY))
            << name;
    }
    EXPECT_TRUE(m_registered.shown.IsEmpty()) << m_registered.shown.GetString();
    EXPECT_EQ(manager.OpenFileLocation(BStr(clip)), S_OK);
    EXPECT_EQ(m_registered.shown.CompareNoCase(L"C:\\" + clip), 0) << m_registered.shown.GetString();
    ::DeleteFileW(L"C:\\" + clip);
}

TEST_F(FileOperationDoubles, AFileOpensOnlyWithAProgramListedForItsType)
{
    WriteFileBytes(Media(L"clip.mp4"), "frames");
    WriteFileBytes(Media(L"notes.txt"), "text");
    EXPECT_EQ(Verb(L"OpenFileWith", {L"clip.mp4", L"0"}), L"result:2147500037");  // nothing listed yet
    m_registered.byType[L".mp4"] = {{L"C:\\players\\player.exe", L"Player", L""},
                                    {L"C:\\viewers\\viewer.exe", L"Viewer", L""}};
    m_registered.byType[L".txt"] = {{L"C:\\apps\\script.hta", L"Script", L""}};
    ASSERT_TRUE(StringStartsWith(Verb(L"GetAssociatedPrograms", {L"clip.mp4"}), L"<?xml"));
    for (const wchar_t* index : {L"2", L"x", L"-1", L"99999999999"})
        EXPECT_EQ(Verb(L"OpenFileWith", {L"clip.mp4", index}), L"result:2147942487") << index;
    EXPECT_EQ(Verb(L"OpenFileWith", {L"missing.mp4", L"0"}), L"result:2147942487");
    EXPECT_TRUE(m_registered.invocations.empty());

    EXPECT_EQ(Verb(L"OpenFileWith", {L"clip.mp4", L" 1"}), L"result:0");
    ASSERT_EQ(m_registered.invocations.size(), 1u);
    EXPECT_NE(m_registered.invocations[0].thread, GetCurrentThreadId());
    EXPECT_TRUE(m_registered.invocations[0].withData);
    EXPECT_EQ(m_registered.invocations[0].program, L"C:\\viewers\\viewer.exe");

    // The list of another type opens nothing of this one.
    ASSERT_TRUE(StringStartsWith(Verb(L"GetAssociatedPrograms", {L"notes.txt"}), L"<?xml"));
    EXPECT_EQ(Verb(L"OpenFileWith", {L"clip.mp4", L"0"}), L"result:2147942487");
    EXPECT_EQ(m_registered.invocations.size(), 1u);
}

} // namespace
