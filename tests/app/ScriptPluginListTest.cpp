#include <windows.h>

#include "app/GlobalScriptContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "app/ScriptPluginLoader.h"
#include "common/Test.h"
#include "common/TestRootTrust.h"
#include "platform/BStr.h"

namespace {

// A process-wide marker the test plug-ins leave: "<variant>.<what>".
int Marker(const wchar_t* variant, const wchar_t* what)
{
    CString name;
    name.Format(L"%s.%s", variant, what);
    wchar_t value[16] = L"0";
    if (!GetEnvironmentVariableW(name, value, 16)) return 0;
    return _wtoi(value);
}

// A list over the test plug-ins beside the test program, signatures not required.
ComPtr<CGlobalScriptContext> UnsignedList(const wchar_t* dlls)
{
    ComPtr<CGlobalScriptContext> list;
    EXPECT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
    list->SetLoadSettings(1, CCorvixMavrenDlg::GetProgramFolder());
    list->SetDllList(dlls);
    list->LoadScriptDlls();
    return list;
}

CString Call(CGlobalScriptContext* list, const wchar_t* name, int* result = nullptr)
{
    BStr reply;
    const int answered = list->CallPlugins(nullptr, name, nullptr, 0, reply.Put());
    if (result) *result = answered;
    return reply.Get() ? CString(reply.Get()) : CString();
}

bool Loaded(const wchar_t* dll) { return GetModuleHandleW(dll) != nullptr; }

TEST(ScriptPluginList, CallsGoInPathOrderUntilOneAnswers)
{
    auto list = UnsignedList(L"TestScriptPluginB.dll,TestScriptPluginA.dll");
    int result = 0;
    EXPECT_EQ(Call(list.Get(), L"both", &result), L"A");  // "...a.dll" sorts first
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Call(list.Get(), L"B.name", &result), L"B");
    Call(list.Get(), L"neg", &result);
    EXPECT_EQ(result, -3);
    EXPECT_EQ(Call(list.Get(), L"nobody", &result), L"");
    EXPECT_EQ(result, 0);
}

TEST(ScriptPluginList, OneInitialisationPerModuleAndDestroyAtTheLastDrop)
{
    const int inits = Marker(L"A", L"init"), destroys = Marker(L"A", L"destroy");
    auto first = UnsignedList(L"TestScriptPluginA.dll");
    auto second = UnsignedList(L"testscriptplugina.dll");
    EXPECT_EQ(Marker(L"A", L"init"), inits + 1);
    EXPECT_EQ(Marker(L"A", L"nobag"), Marker(L"A", L"init"));  // these lists carry no bag

    // The same pieces in another order and case change nothing.
    first->SetDllList(L"TestScriptPluginB.dll,TestScriptPluginA.dll");
    first->LoadScriptDlls();
    const int bInits = Marker(L"B", L"init"), bDestroys = Marker(L"B", L"destroy");
    first->SetDllList(L"TESTSCRIPTPLUGINA.DLL,testscriptpluginb.dll");
    first->LoadScriptDlls();
    EXPECT_EQ(Marker(L"B", L"init"), bInits);
    EXPECT_EQ(Marker(L"B", L"destroy"), bDestroys);

    first->SetDllList(L"");
    first->LoadScriptDlls();
    EXPECT_EQ(Marker(L"A", L"destroy"), destroys);
    EXPECT_TRUE(Loaded(L"TestScriptPluginA.dll"));
    second.Reset();
    EXPECT_EQ(Marker(L"A", L"destroy"), destroys + 1);
    EXPECT_EQ(Marker(L"A", L"init"), inits + 1);
    EXPECT_FALSE(Loaded(L"TestScriptPluginA.dll"));
    EXPECT_FALSE(Loaded(L"TestScriptPluginB.dll"));
}

TEST(ScriptPluginList, ModulesThatBreakTheContractAreNotKept)
{
    auto list = UnsignedList(L"TestScriptPluginNoDestroy.dll,TestScriptPluginRefuses.dll,missing.dll,,"
                             L"TestScriptPluginOldInit.dll");
    EXPECT_FALSE(Loaded(L"TestScriptPluginNoDestroy.dll"));
    EXPECT_EQ(Marker(L"NoDestroy", L"init"), 0);
    EXPECT_FALSE(Loaded(L"TestScriptPluginRefuses.dll"));
    EXPECT_EQ(Call(list.Get(), L"Refuses.name"), L"");
    EXPECT_EQ(Marker(L"Refuses", L"destroy"), 0);
    // The old initialiser serves a module without the bag one.
    EXPECT_EQ(Call(list.Get(), L"OldInit.name"), L"OldInit");
}

// A list whose pieces do not all load answers why the first of them did not;
// the others load all the same, and an empty piece is no failure.
TEST(ScriptPluginList, AListThatDoesNotLoadWholeSaysWhy)
{
    const struct {
        const wchar_t* dlls;
        HRESULT answer;
    } rows[] = {
        {L"", S_OK},
        {L"TestScriptPluginA.dll,,", S_OK},
        {L"missing.dll", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {L"TestScriptPluginA.dll,missing.dll,TestScriptPluginNoDestroy.dll", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {L"TestScriptPluginNoDestroy.dll", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
        {L"TestScriptPluginRefuses.dll", E_ABORT},
    };
    for (const auto& row : rows) {
        ComPtr<CGlobalScriptContext> list;
        ASSERT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
        list->SetLoadSettings(1, CCorvixMavrenDlg::GetProgramFolder());
        list->SetDllList(row.dlls);
        EXPECT_EQ(list->LoadScriptDlls(), row.answer) << row.dlls;
        EXPECT_EQ(Call(list.Get(), L"A.name"), CString(row.dlls).Find(L"PluginA") >= 0 ? L"A" : L"") << row.dlls;
    }
    // Signatures required, an unsigned plug-in is refused for the want of one.
    ComPtr<CGlobalScriptContext> list;
    ASSERT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
    list->SetLoadSettings(0, CCorvixMavrenDlg::GetProgramFolder());
    list->SetDllList(L"TestScriptPluginB.dll");
    EXPECT_EQ(list->LoadScriptDlls(), TRUST_E_NOSIGNATURE);

    // The main window's properties answer the same and keep the list given.
    CCorvixMavrenDlg dlg;
    for (const wchar_t* name : {L"globalscriptdll:page", L"globalscriptdll", L"globalscriptdllex"}) {
        CString value(L"missing.dll");
        EXPECT_EQ(dlg.AccessProperty(name, value, 0, 255), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << name;
        ASSERT_EQ(dlg.AccessProperty(name, value, 1, 255), S_OK) << name;
        EXPECT_EQ(value, L"missing.dll") << name;
    }
}

// The build signs copies of one plug-in under a test root that only this
// prefix trusts: the maker's chain, another publisher, and a maker-signed copy
// changed after signing.
bool TrustTestRoot()
{
    return ::TrustTestRoot((CCorvixMavrenDlg::GetProgramFolder() + L"\\test-root.pem").GetString());
}

TEST(ScriptPluginList, SignaturesDecideWhatLoads)
{
    ASSERT_TRUE(TrustTestRoot());
    const struct {
        int32_t requireMaker;
        const wchar_t* dll;
        bool loads;
    } rows[] = {
        {1, L"SignedMaker.dll", true},   {1, L"SignedOther.dll", false}, {1, L"SignedTampered.dll", false},
        {1, L"TestScriptPluginB.dll", false}, {0, L"SignedOther.dll", true}, {0, L"SignedTampered.dll", false},
        {0, L"TestScriptPluginB.dll", false},
    };
    for (const auto& row : rows) {
        const int loads = Marker(L"Signed", L"loaded") + Marker(L"B", L"loaded");
        ComPtr<CGlobalScriptContext> list;
        ASSERT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
        list->m_requireSigner = row.requireMaker;
        list->SetLoadSettings(0, CCorvixMavrenDlg::GetProgramFolder());
        list->SetDllList(row.dll);
        list->LoadScriptDlls();
        const bool answered = !Call(list.Get(), L"Signed.name").IsEmpty() || !Call(list.Get(), L"B.name").IsEmpty();
        EXPECT_EQ(answered, row.loads) << row.dll << " " << row.requireMaker;
        // Refused code never runs, not even its entry point.
        if (!row.loads) {
            EXPECT_EQ(Marker(L"Signed", L"loaded") + Marker(L"B", L"loaded"), loads) << row.dll;
        }
    }
}

// A relative piece is checked and loaded in one folder, the program's: a signed
// "p.dll" in the current folder never lends its signature to an unsigned one
// beside the program.
TEST(ScriptPluginList, RelativePiecesAreCheckedWhereTheyLoad)
{
    ASSERT_TRUE(TrustTestRoot());
    const CString folder = CCorvixMavrenDlg::GetProgramFolder();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const CString current = CString(temp) + L"corvix-plugin-cwd";
    CreateDirectoryW(current, nullptr);
    ASSERT_TRUE(CopyFileW(folder + L"\\SignedMaker.dll", current + L"\\p.dll", FALSE));
    ASSERT_TRUE(CopyFileW(folder + L"\\TestScriptPluginB.dll", folder + L"\\p.dll", FALSE));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(current));

    const int loads = Marker(L"Signed", L"loaded") + Marker(L"B", L"loaded");
    ComPtr<CGlobalScriptContext> list;
    ASSERT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
    list->SetDllList(L"p.dll");
    list->LoadScriptDlls();
    EXPECT_EQ(Call(list.Get(), L"B.name"), L"");
    EXPECT_EQ(Call(list.Get(), L"Signed.name"), L"");
    EXPECT_EQ(Marker(L"Signed", L"loaded") + Marker(L"B", L"loaded"), loads);

    SetCurrentDirectoryW(previous);
    list.Reset();
    DeleteFileW(folder + L"\\p.dll");
    DeleteFileW(current + L"\\p.dll");
    RemoveDirectoryW(current);
}

// Between the check and the load the checked file is held: a swap for an
// unsigned file, by copy, by rename or by deleting it first, fails, and the
// signed code runs. Once the list lets go, the same copy works.
struct GapSwap {
    static inline CString unsignedCopy;
    static inline bool ran = false;
    static inline bool swapped = false;
    static void Try(const wchar_t* path)
    {
        ran = true;
        swapped = CopyFileW(unsignedCopy, path, FALSE) || MoveFileExW(unsignedCopy, path, MOVEFILE_REPLACE_EXISTING) ||
                  DeleteFileW(path);
    }
};

TEST(ScriptPluginList, TheCheckedFileCannotBeSwappedBeforeItLoads)
{
    ASSERT_TRUE(TrustTestRoot());
    const CString folder = CCorvixMavrenDlg::GetProgramFolder();
    const CString path = folder + L"\\SignedGap.dll";
    GapSwap::unsignedCopy = folder + L"\\UnsignedGap.dll";
    ASSERT_TRUE(CopyFileW(folder + L"\\SignedMaker.dll", path, FALSE));
    ASSERT_TRUE(CopyFileW(folder + L"\\TestScriptPluginB.dll", GapSwap::unsignedCopy, FALSE));
    const int unsignedLoads = Marker(L"B", L"loaded");

    SetPluginLoadGapHook(&GapSwap::Try);
    ComPtr<CGlobalScriptContext> list;
    ASSERT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
    list->m_requireSigner = 1;
    list->SetDllList(path);
    list->LoadScriptDlls();
    SetPluginLoadGapHook(nullptr);
    EXPECT_TRUE(GapSwap::ran);
    EXPECT_FALSE(GapSwap::swapped);
    EXPECT_EQ(Call(list.Get(), L"Signed.name"), L"Signed");
    EXPECT_EQ(Call(list.Get(), L"B.name"), L"");
    EXPECT_EQ(Marker(L"B", L"loaded"), unsignedLoads);

    list.Reset();
    EXPECT_TRUE(CopyFileW(GapSwap::unsignedCopy, path, FALSE));  // the hook's swap was a real one
    DeleteFileW(path);
    DeleteFileW(GapSwap::unsignedCopy);
}

// Between the check and the load every folder of the path is held as well: a
// folder renamed in that gap, with another DLL put where the checked one was,
// would run unchecked code. The rename fails and the signed plug-in in its
// ordinary folder loads. A path through a link to a folder is refused.
struct GapFolderSwap {
    static inline CString folder, unsignedCopy;
    static inline bool swapped = false;
    static void Try(const wchar_t*)
    {
        swapped = MoveFileExW(folder, folder + L".away", 0) != FALSE;
        if (swapped && CreateDirectoryW(folder, nullptr))
            CopyFileW(unsignedCopy, folder + L"\\Plugin.dll", FALSE);
    }
};

TEST(ScriptPluginList, TheFoldersOfTheCheckedFileCannotBeRenamedBeforeItLoads)
{
    ASSERT_TRUE(TrustTestRoot());
    const CString program = CCorvixMavrenDlg::GetProgramFolder();
    const CString outer = program + L"\\gap-folders";
    GapFolderSwap::folder = outer + L"\\plugins";
    GapFolderSwap::unsignedCopy = program + L"\\TestScriptPluginB.dll";
    CreateDirectoryW(outer, nullptr);
    CreateDirectoryW(GapFolderSwap::folder, nullptr);
    ASSERT_TRUE(CopyFileW(program + L"\\SignedMaker.dll", GapFolderSwap::folder + L"\\Plugin.dll", FALSE));
    const int unsignedLoads = Marker(L"B", L"loaded");

    SetPluginLoadGapHook(&GapFolderSwap::Try);
    ComPtr<CGlobalScriptContext> list;
    ASSERT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
    list->m_requireSigner = 1;
    list->SetDllList(GapFolderSwap::folder + L"\\Plugin.dll");
    list->LoadScriptDlls();
    SetPluginLoadGapHook(nullptr);
    EXPECT_FALSE(GapFolderSwap::swapped);
    EXPECT_EQ(Call(list.Get(), L"Signed.name"), L"Signed");
    EXPECT_EQ(Marker(L"B", L"loaded"), unsignedLoads);
    list.Reset();

    // Through a link the same file is not loaded, where the system shows links
    // to folders as reparse points.
    const CString link = outer + L"\\linked";
    if (CreateSymbolicLinkW(link, GapFolderSwap::folder, SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        const DWORD attributes = GetFileAttributesW(link);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            EXPECT_EQ(LoadCheckedLibrary(link + L"\\Plugin.dll", PluginSignaturePolicy{}), nullptr);
        }
        RemoveDirectoryW(link);
    }
    if (GapFolderSwap::swapped) {
        DeleteFileW(GapFolderSwap::folder + L"\\Plugin.dll");
        RemoveDirectoryW(GapFolderSwap::folder);
        MoveFileExW(GapFolderSwap::folder + L".away", GapFolderSwap::folder, 0);
    }
    DeleteFileW(GapFolderSwap::folder + L"\\Plugin.dll");
    RemoveDirectoryW(GapFolderSwap::folder);
    RemoveDirectoryW(outer);
}

// The main window's own calls hand the plug-ins its eye-tracker callback, through
// which they answer.
TEST(ScriptPluginList, MainWindowCallsAnswerThroughItsCallback)
{
    ASSERT_TRUE(TrustTestRoot());
    CCorvixMavrenDlg dlg;
    CString value(L"SignedOther.dll");
    ASSERT_EQ(dlg.AccessProperty(L"globalscriptdllex", value, 0, 255), S_OK);
    value = L"1";
    EXPECT_EQ(dlg.AccessProperty(L"experimental:tobii", value, 0, 255), S_OK);
    EXPECT_EQ(dlg.m_plugins.tobii->GetRegistration(), L"Tobii.EyeX.Initialize");
    EXPECT_EQ(CallDefaultPlugins(dlg, L"Corvix.System.HotkeysHookControl", {L"0", L"1"}), 1);
    EXPECT_EQ(dlg.m_plugins.tobii->GetRegistration(), L"Corvix.System.HotkeysHookControl|0|1");

    // Unregistering forgets the tracker's device state with the registration.
    BStr state(L"connected");
    BSTR states[] = {state.Get()};
    dlg.m_plugins.tobii->Callback(L"TobiiDeviceStateEvent", states, 1);
    ASSERT_EQ(dlg.AccessProperty(L"experimental:tobiiactive", value, 1, 255), S_OK);
    EXPECT_EQ(value, L"connected");
    value = L"0";
    EXPECT_EQ(dlg.AccessProperty(L"experimental:tobii", value, 0, 255), S_OK);
    EXPECT_EQ(dlg.m_plugins.tobii->GetRegistration(), L"");
    ASSERT_EQ(dlg.AccessProperty(L"experimental:tobiiactive", value, 1, 255), S_OK);
    EXPECT_EQ(value, L"");
}

TEST(ScriptPluginList, RelativePiecesWithoutBaseFolderAreTheProgramFolders)
{
    // The tests run in the source folder; the plug-in is beside the program.
    ComPtr<CGlobalScriptContext> list;
    ASSERT_EQ(CGlobalScriptContext::CreateInstance(list), S_OK);
    list->SetLoadSettings(1, L"");
    list->SetDllList(L"TestScriptPluginA.dll");
    list->LoadScriptDlls();
    EXPECT_EQ(Call(list.Get(), L"A.name"), L"A");
}

TEST(ScriptPluginGrant, DigestsOverUtf16Text)
{
    EXPECT_EQ(MD5HexOfText(L"a"), L"4144e195f46de78a3623da7364d04f11");
    const CString grant = ComputeDllGrant(L"html:page", L"fixed");
    EXPECT_EQ(grant, MD5HexOfText(MD5HexOfText(L"html:page") + MD5HexOfText(L"fixed")));
    EXPECT_NE(grant, ComputeDllGrant(L"html:page2", L"fixed"));
    EXPECT_NE(grant, ComputeDllGrant(L"html:page", L"other"));
}

TEST(ScriptPluginList, CanonicalPaths)
{
    const struct {
        const wchar_t* path;
        const wchar_t* base;
        const wchar_t* expected;
    } cases[] = {
        {L"p.dll", L"C:\\plugins\\x", L"C:\\plugins\\x\\p.dll"},
        {L"..\\p.dll", L"C:\\plugins\\x", L"C:\\plugins\\p.dll"},
        {L".\\sub\\..\\p.dll", L"C:\\plugins", L"C:\\plugins\\p.dll"},
        {L"..\\..\\..\\p.dll", L"C:\\plugins", L"C:\\p.dll"},
        {L"D:\\other\\..\\p.dll", L"C:\\plugins", L"D:\\other\\..\\p.dll"},  // absolute: unchanged
        {L"..\\p.dll", L"", L"..\\p.dll"},                                     // no base: unchanged
    };
    for (const auto& row : cases) EXPECT_EQ(CanonicalizeDllPath(row.path, row.base), row.expected) << row.path;
    // Too long for a path: skipped, never cut to another file's name.
    EXPECT_EQ(CanonicalizeDllPath(CString(L'x', 300) + L".dll", L"C:\\plugins"), L"");
}

} // namespace
