#include "plugins/filemanager/FileManagerCommands.h"

#include <shlwapi.h>
#include <shobjidl.h>

#include <cwchar>
#include <map>
#include <memory>

#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/String.h"
#include "core/LocalPaths.h"
#include "core/StringHelpers.h"
#include "platform/ComPtr.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "plugins/filemanager/ProcessCommands.h"
#include "plugins/filemanager/RegistryCommands.h"

namespace {

constexpr wchar_t kPrefix[] = L"corvix.FileManager";  // 18 units: the dot after it is not compared
constexpr size_t kPrefixLength = ARRAYSIZE(kPrefix) - 1;
constexpr wchar_t kVerbPrefix[] = L"corvix.FileManager.";

CString ResultText(HRESULT result) { return FormatString(L"result:%u", unsigned(result)); }

struct VerbCall {
    ICorvixScriptDllContext* context;
    BSTR* arguments;
    UINT count;
};

// How many arguments a verb takes; the positions it reads must hold texts.
struct CountRule {
    enum Kind { kAny, kExactly, kAtLeast } kind;
    UINT count;

    bool Accepts(const VerbCall& call) const
    {
        if (kind == kAny) return true;
        if (kind == kExactly ? call.count != count : call.count < count) return false;
        if (count && !call.arguments) return false;
        for (UINT i = 0; i < count; ++i)
            if (!call.arguments[i]) return false;
        return true;
    }
};

struct VerbRow {
    const wchar_t* verb;
    CountRule rule;
    HRESULT wrongCount;  // the answer to a call that breaks the rule
    CString (*handler)(const VerbCall& call);
};

// ---- registry verbs -----------------------------------------------------------------------------

CString CreateKey(const VerbCall& call) { return ResultText(RegistryCreateKey(call.arguments[0])); }

// Pages may not write the settings that choose the plug-in's root and allow-lists:
// the root setting's name as cached, and as the host names it now (the next Start reads that).
bool IsProtectedSetting(const RegistryValueLocation& location)
{
    FileManagerPlugin& plugin = FileManagerPlugin::Instance();
    CString cachedRoot, hostedRoot;
    plugin.GetSetting(kSettingRootKey, cachedRoot, false);
    if (FAILED(plugin.ReadHostAppSetting(kSettingRootKey, hostedRoot))) hostedRoot = cachedRoot;
    return IsPluginKeyValue(location,
                            {kSettingRootKey, kSettingExtensions, kSettingApplications, cachedRoot, hostedRoot});
}

CString SetValue(const VerbCall& call)
{
    RegistryValueLocation location;
    if (ResolveRegistryValuePath(CString(call.arguments[0]), RegistryScope::kPage, location) &&
        IsProtectedSetting(location))
        return ResultText(E_ACCESSDENIED);
    return ResultText(RegistrySetValue(call.arguments[0], call.arguments[1], RegistryScope::kPage));
}

CString GetValue(const VerbCall& call)
{
    BStr text;
    const HRESULT result = RegistryGetValue(call.arguments[0], text.Put(), RegistryScope::kPage);
    return FAILED(result) ? ResultText(result) : text.ToString();
}

// ---- instances ---------------------------------------------------------------------------------

// The instances pages opened, by name; the lock is recursive, so a call that
// re-enters the plug-in on its own thread (through a dialog's message loop) goes on.
// A verb holds its instance: a "Stop" that re-enters meanwhile only takes it off the
// table, and it goes once the verb has returned.
struct Instances {
    CriticalSection lock;
    std::map<CString, std::shared_ptr<FileManager>> table;
    int counter = 0;
};

Instances& TheInstances()
{
    static Instances instances;
    return instances;
}

// A reply of an operation that hands back an error name: "result:%u" and, when 'append', "(name)".
CString ResultWithName(HRESULT result, const BStr& name, bool append)
{
    return append ? ResultText(result) + L"(" + name.ToString() + L")" : ResultText(result);
}

// Start and SetRoot: the name only of a failure that a rule decided.
CString FailureWithRuleName(HRESULT result, const BStr& name)
{
    return ResultWithName(result, name, FAILED(result) && name.ToString() != PathErrorName(kPathNoException));
}

// ChangeDirectory and GetSupportedPath: any name of a failure, and a rule's name of a success.
CString ResultWithRuleName(HRESULT result, const BStr& name)
{
    return ResultWithName(result, name, FAILED(result) || name.ToString() != PathErrorName(kPathNoException));
}

// The rest: the name of every failure, "()" without one.
CString FailureWithName(HRESULT result, const BStr& name) { return ResultWithName(result, name, FAILED(result)); }

CString Start(const VerbCall& call)
{
    FileManagerPlugin& settings = FileManagerPlugin::Instance();
    CString rootSetting, root, extensions;
    HRESULT result = settings.GetSetting(kSettingRootKey, rootSetting, true);
    if (SUCCEEDED(result)) result = settings.GetSetting(rootSetting, root, false);
    if (SUCCEEDED(result)) result = settings.GetSetting(kSettingExtensions, extensions, false);
    if (FAILED(result)) return ResultText(result);
    Instances& instances = TheInstances();
    ScopedLock lock(instances.lock);
    const CString name = FormatString(L"FileManager#%d", instances.counter);
    auto instance = std::make_shared<FileManager>(call.context, extensions);
    BStr error;
    result = instance->SetRoot(BStr(root), error.Put());
    if (FAILED(result)) return FailureWithRuleName(result, error);
    instances.table[name] = std::move(instance);
    ++instances.counter;
    return name;
}

// Lets the user pick a folder; ERROR_CANCELLED when the dialog is dismissed.
HRESULT BrowseForRootFolder(HWND owner, CString& folder)
{
    ComPtr<IFileDialog> dialog;
    RETURN_IF_FAILED(dialog.CreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER));
    FILEOPENDIALOGOPTIONS options = 0;
    RETURN_IF_FAILED(dialog->GetOptions(&options));
    dialog->SetOptions(options | FOS_PICKFOLDERS);
    RETURN_IF_FAILED(dialog->Show(owner));
    ComPtr<IShellItem> item;
    RETURN_IF_FAILED(dialog->GetResult(item.Put()));
    LPWSTR name = nullptr;
    RETURN_IF_FAILED(item->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name));
    folder = name;
    CoTaskMemFree(name);
    return S_OK;
}

CString SetRoot(FileManager& instance, const VerbCall& call)
{
    HWND owner = nullptr;
    long long number = 0;
    if (call.count > 1 && call.arguments[1] && swscanf(call.arguments[1], L"%lld", &number) == 1)
        owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(number));
    CString folder;
    HRESULT result = BrowseForRootFolder(owner, folder);
    if (FAILED(result)) return ResultText(result);
    BStr error;
    result = instance.SetRoot(BStr(folder), error.Put());
    if (FAILED(result)) return FailureWithRuleName(result, error);
    FileManagerPlugin& settings = FileManagerPlugin::Instance();
    CString rootSetting;
    result = settings.GetSetting(kSettingRootKey, rootSetting, false);
    if (SUCCEEDED(result)) result = settings.SetSetting(rootSetting, folder);
    return ResultText(result);
}

CString ChangeDirectory(FileManager& instance, const VerbCall& call)
{
    BStr error;
    const HRESULT result = instance.ChangeDirectory(call.arguments[1], error.Put());
    return ResultWithRuleName(result, error);
}

CString GetRoot(FileManager& instance, const VerbCall&)
{
    BStr root;
    const HRESULT result = instance.GetRoot(root.Put());
    return FAILED(result) ? FailureWithName(result, root) : root.ToString();
}

CString DeleteOrRecycle(FileManager& instance, const VerbCall& call, BOOL toRecycleBin)
{
    BStr error;
    const HRESULT result = instance.DeleteFile(call.arguments[1], toRecycleBin, error.Put());
    return FailureWithName(result, error);
}

CString DeleteFileVerb(FileManager& instance, const VerbCall& call) { return DeleteOrRecycle(instance, call, FALSE); }
CString MoveToRecycleBin(FileManager& instance, const VerbCall& call) { return DeleteOrRecycle(instance, call, TRUE); }

CString RenameFile(FileManager& instance, const VerbCall& call)
{
    BStr error;
    const HRESULT result = instance.RenameFile(call.arguments[1], call.arguments[2], error.Put());
    return FailureWithName(result, error);
}

CString OpenFileLocation(FileManager& instance, const VerbCall& call)
{
    return ResultText(instance.OpenFileLocation(call.arguments[1]));
}

CString GetAssociatedPrograms(FileManager& instance, const VerbCall& call)
{
    BStr xml;
    const HRESULT result = instance.GetAssociatedPrograms(call.arguments[1], xml.Put());
    return FAILED(result) ? ResultText(result) : xml.ToString();
}

CString OpenFileWith(FileManager& instance, const VerbCall& call)
{
    return ResultText(instance.OpenFileWith(call.arguments[1], call.arguments[2]));
}

CString WriteMetadata(FileManager& instance, const VerbCall& call)
{
    return ResultText(instance.WriteMetadata(call.arguments[1], call.arguments[2]));
}

// ---- verbs without an instance ------------------------------------------------------------------

CString GetSupportedPath(const VerbCall& call)
{
    BStr name;
    const HRESULT result = FileManager::GetSupportedPath(call.arguments[0], name.Put());
    return ResultWithRuleName(result, name);
}

CString SavePresentation(const VerbCall& call)
{
    BStr error;
    const HRESULT result = FileManager::SavePresentation(call.arguments[0], call.arguments[1],
                                                         SysStringByteLen(call.arguments[1]), L"mpres", error.Put());
    return FailureWithName(result, error);
}

CString SaveScreenshotToFile(const VerbCall& call)
{
    CString extensions;
    const HRESULT read = FileManagerPlugin::Instance().GetSetting(kSettingExtensions, extensions, false);
    if (FAILED(read)) return ResultText(read);
    BStr error;
    const HRESULT result = FileManager::SaveScreenshotToFile(call.arguments[0], call.arguments[1], extensions,
                                                             error.Put());
    return FailureWithName(result, error);
}

// The verbs without an instance reach local paths only, as the path rules do:
// a network or device path is never opened and reads as absent.
CString PathFileExistsVerb(const VerbCall& call)
{
    const bool exists = !IsNetworkOrDevicePath(call.arguments[0]) && PathFileExistsW(call.arguments[0]);
    return FormatString(L"%d", exists ? 1 : 0);
}

CString LastErrorResult() { return ResultText(GetLastError() ? HRESULT_FROM_WIN32(GetLastError()) : S_OK); }

CString GetListOfFiles(const VerbCall& call)
{
    const CString folder(call.arguments[0]);
    if (IsNetworkOrDevicePath(folder)) return ResultText(E_ACCESSDENIED);
    if (!PathFileExistsW(folder)) return LastErrorResult();
    const bool endsWithSlash = !folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(folder + (endsWithSlash ? L"*" : L"\\*"), &found);
    if (search == INVALID_HANDLE_VALUE) return LastErrorResult();
    CString names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names += CString(found.cFileName) + L"|";
    } while (FindNextFileW(search, &found));
    if (GetLastError() == ERROR_NO_MORE_FILES && !names.IsEmpty()) names = names.Left(names.GetLength() - 1);
    FindClose(search);
    return names;
}

// FindFirstFileW on the path as given: "1" when its first match is (or is not) a folder.
CString FoundAs(const VerbCall& call, bool folder)
{
    if (IsNetworkOrDevicePath(call.arguments[0])) return L"0";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(call.arguments[0], &found);
    if (search == INVALID_HANDLE_VALUE) return L"0";
    FindClose(search);
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return isFolder == folder ? L"1" : L"0";
}

CString FileExistsVerb(const VerbCall& call) { return FoundAs(call, false); }
CString FolderExistsVerb(const VerbCall& call) { return FoundAs(call, true); }

CString ShellExecuteVerb(const VerbCall& call)
{
    return ShellExecuteCommand(call.arguments[0], call.count > 1 ? call.arguments[1] : nullptr);
}

CString RunProcess(const VerbCall& call) { return RunProcessCommand(call.context, call.arguments, call.count); }
CString CheckProcess(const VerbCall& call) { return CheckProcessCommand(call.arguments, call.count); }
CString StopProcess(const VerbCall& call) { return StopProcessCommand(call.arguments, call.count); }

// A verb on an instance: the instance lock spans the look-up, the operation and the
// reply; the instance is held for the operation, which may pump the thread (SetRoot's
// folder dialog) and so let a page stop the same instance inside it.
template <CString (*Operation)(FileManager&, const VerbCall&)> CString OnInstance(const VerbCall& call)
{
    Instances& instances = TheInstances();
    ScopedLock lock(instances.lock);
    const auto found = instances.table.find(CString(call.arguments[0]));
    if (found == instances.table.end()) return ResultText(HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    const std::shared_ptr<FileManager> held = found->second;
    return Operation(*held, call);
}

CString StopInstance(FileManager&, const VerbCall& call)
{
    TheInstances().table.erase(CString(call.arguments[0]));
    return ResultText(S_OK);
}

constexpr CountRule kAny{CountRule::kAny, 0};
constexpr CountRule Exactly(UINT count) { return {CountRule::kExactly, count}; }
constexpr CountRule AtLeast(UINT count) { return {CountRule::kAtLeast, count}; }

const VerbRow kVerbs[] = {
    {L"Start", kAny, S_OK, &Start},
    {L"Stop", Exactly(1), DISP_E_BADPARAMCOUNT, &OnInstance<&StopInstance>},
    {L"SetRoot", AtLeast(1), DISP_E_BADPARAMCOUNT, &OnInstance<&SetRoot>},
    {L"ChangeDirectory", Exactly(2), DISP_E_BADPARAMCOUNT, &OnInstance<&ChangeDirectory>},
    {L"GetSupportedPath", Exactly(1), DISP_E_BADPARAMCOUNT, &GetSupportedPath},
    {L"GetRoot", Exactly(1), DISP_E_BADPARAMCOUNT, &OnInstance<&GetRoot>},
    {L"DeleteFile", Exactly(2), DISP_E_BADPARAMCOUNT, &OnInstance<&DeleteFileVerb>},
    {L"MoveToRecycleBin", Exactly(2), DISP_E_BADPARAMCOUNT, &OnInstance<&MoveToRecycleBin>},
    {L"RenameFile", Exactly(3), DISP_E_BADPARAMCOUNT, &OnInstance<&RenameFile>},
    {L"OpenFileLocation", Exactly(2), DISP_E_BADPARAMCOUNT, &OnInstance<&OpenFileLocation>},
    {L"GetAssociatedPrograms", Exactly(2), DISP_E_BADPARAMCOUNT, &OnInstance<&GetAssociatedPrograms>},
    {L"OpenFileWith", Exactly(3), DISP_E_BADPARAMCOUNT, &OnInstance<&OpenFileWith>},
    {L"WriteMetadata", Exactly(3), DISP_E_BADPARAMCOUNT, &OnInstance<&WriteMetadata>},
    {L"SavePresentation", Exactly(2), DISP_E_BADPARAMCOUNT, &SavePresentation},
    {L"SaveScreenshotToFile", Exactly(2), DISP_E_BADPARAMCOUNT, &SaveScreenshotToFile},
    {L"PathFileExists", Exactly(1), DISP_E_BADPARAMCOUNT, &PathFileExistsVerb},
    {L"GetListOfFiles", AtLeast(1), DISP_E_BADPARAMCOUNT, &GetListOfFiles},
    {L"ShellExecute", AtLeast(1), DISP_E_BADPARAMCOUNT, &ShellExecuteVerb},
    // The process verbs prune the process table before they check their arguments.
    {L"RunProcess", kAny, E_INVALIDARG, &RunProcess},
    {L"CheckProcess", kAny, E_INVALIDARG, &CheckProcess},
    {L"StopProcess", kAny, E_INVALIDARG, &StopProcess},
    {L"FileExists", Exactly(1), E_FAIL, &FileExistsVerb},
    {L"FolderExists", Exactly(1), E_FAIL, &FolderExistsVerb},
    {L"CreateKey", Exactly(1), DISP_E_BADPARAMCOUNT, &CreateKey},
    {L"SetValue", Exactly(2), DISP_E_BADPARAMCOUNT, &SetValue},
    {L"GetValue", Exactly(1), DISP_E_BADPARAMCOUNT, &GetValue},
};

CString Answer(const wchar_t* name, const VerbCall& call)
{
    for (const VerbRow& row : kVerbs) {
        if (CString(kVerbPrefix) + row.verb != name) continue;
        if (!row.rule.Accepts(call)) return ResultText(row.wrongCount);
        return row.handler(call);
    }
    return ResultText(DISP_E_MEMBERNOTFOUND);
}

} // namespace

int FileManagerInit() { return 1; }

int FileManagerInit2(ICorvixScriptDllPropertyBag* bag)
{
    if (bag) FileManagerPlugin::Instance().StoreBag(bag);
    return 1;
}

int FileManagerCall(ICorvixScriptDllContext* context, BSTR name, BSTR* arguments, UINT count, BSTR* reply)
{
    if (!name || !reply || wcsncmp(name, kPrefix, kPrefixLength) != 0) return 0;
    CString answer;
    const HRESULT result = ComBoundary([&] {
        answer = Answer(name, VerbCall{context, arguments, count});
        return S_OK;
    });
    if (FAILED(result)) answer = ResultText(result);
    *reply = ::SysAllocStringLen(answer.GetString(), UINT(answer.GetLength()));
    return 1;
}

void FileManagerDestroy()
{
    {
        Instances& instances = TheInstances();
        ScopedLock lock(instances.lock);
        instances.table.clear();
    }
    FileManagerPlugin::DeleteInstance();
}

void FileManagerUnload(bool processExiting) { EndListedProcesses(processExiting); }
