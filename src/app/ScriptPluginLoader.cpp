#include "app/ScriptPluginLoader.h"

// clang-format off
#include <wintrust.h>
#include <softpub.h>
#include <wincrypt.h>
// clang-format on

#include <atomic>
#include <map>
#include <vector>

#include "core/LocalPaths.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"

namespace {

constexpr wchar_t kMakerIssuer[] = L"DigiCert EV Code Signing CA (SHA2)";
constexpr wchar_t kMakerSubject[] = L"Tessaly Limited";

bool IsRelative(const CString& path)
{
    if (path.GetLength() >= 2 && path[1] == L':') return false;
    return !(path.GetLength() >= 1 && (path[0] == L'\\' || path[0] == L'/'));
}

// "." and ".." removed; the root (drive or server share) is never climbed over.
CString RemoveDots(const CString& path)
{
    std::vector<CString> parts;
    int start = 0;
    for (int index = 0; index <= path.GetLength(); ++index) {
        if (index < path.GetLength() && path[index] != L'\\' && path[index] != L'/') continue;
        parts.push_back(path.Mid(start, index - start));
        start = index + 1;
    }
    // Leading empty parts and a drive make the root.
    size_t root = 0;
    while (root < parts.size() && parts[root].IsEmpty()) ++root;
    if (root == 0 && !parts.empty() && parts[0].GetLength() == 2 && parts[0][1] == L':') root = 1;
    else if (root >= 2 && root + 1 < parts.size()) root += 2;  // \\server\share
    std::vector<CString> kept(parts.begin(), parts.begin() + root);
    for (size_t index = root; index < parts.size(); ++index) {
        const CString& part = parts[index];
        if (part == L".") continue;
        if (part == L"..") {
            if (kept.size() > root) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    CString result;
    for (size_t index = 0; index < kept.size(); ++index) {
        if (index) result += L'\\';
        result += kept[index];
    }
    if (kept.size() == 1 && root == 1 && !IsRelative(path)) result += L'\\';
    return result;
}

bool SameFile(HANDLE one, HANDLE other)
{
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    if (!GetFileInformationByHandle(one, &first) || !GetFileInformationByHandle(other, &second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

CString CertificateName(PCCERT_CONTEXT certificate, DWORD flags)
{
    const DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, nullptr, 0);
    if (length <= 1) return CString();
    std::vector<wchar_t> name(length);
    CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, name.data(), length);
    return CString(name.data(), int(length - 1));
}

// The signer certificate, looked up in the signature's own store by the
// signer's issuer and serial number, must name the maker exactly.
bool SignedByMaker(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider || !provider->hMsg) return false;
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || !signer->psSigner) return false;
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MSG, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, 0,
                                     provider->hMsg);
    if (!store) return false;
    CERT_INFO wanted{};
    wanted.Issuer = signer->psSigner->Issuer;
    wanted.SerialNumber = signer->psSigner->SerialNumber;
    PCCERT_CONTEXT certificate = CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                            CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
    bool maker = false;
    if (certificate) {
        maker = CertificateName(certificate, CERT_NAME_ISSUER_FLAG) == kMakerIssuer &&
                CertificateName(certificate, 0) == kMakerSubject;
        CertFreeCertificateContext(certificate);
    }
    CertCloseStore(store, 0);
    return maker;
}

// Authenticode check of the open file, without user interface: S_OK, or why
// the file is refused.
HRESULT SignatureAccepted(const CString& path, HANDLE file, bool requireMakerSigner)
{
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path;
    fileInfo.hFile = file;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    HRESULT verdict = HRESULT(WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data));
    if (verdict == S_OK && requireMakerSigner && !SignedByMaker(data.hWVTStateData))
        verdict = TRUST_E_SUBJECT_NOT_TRUSTED;
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return verdict == S_OK || FAILED(verdict) ? verdict : TRUST_E_SUBJECT_NOT_TRUSTED;
}

// The module is the file held open when its file and that one are the same.
bool ModuleIsFile(HMODULE module, HANDLE file)
{
    std::vector<wchar_t> name(32768);
    const DWORD length = GetModuleFileNameW(module, name.data(), DWORD(name.size()));
    if (!length || length >= name.size()) return false;
    const UniqueHandle loaded(CreateFileW(name.data(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    return loaded && SameFile(loaded.Get(), file);
}

// Where the folders of a full path begin: after "C:\" or "\\server\share\".
int FolderRootLength(const CString& path)
{
    if (path.GetLength() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
    if (path.GetLength() < 2 || path[0] != L'\\' || path[1] != L'\\') return -1;
    const int server = path.Find(L'\\', 2);
    const int share = server < 0 ? -1 : path.Find(L'\\', server + 1);
    return share < 0 ? -1 : share + 1;
}

// Every folder of a file's path, from the top down, held open without
// delete sharing: none of them can be renamed or replaced until the handles
// close. A folder that is a reparse point (a junction or a link, which could
// be pointed elsewhere) refuses the path.
bool HoldFoldersOf(const CString& finalPath, std::vector<UniqueHandle>& held)
{
    const int root = FolderRootLength(finalPath);
    if (root < 0) return false;
    for (int slash = finalPath.Find(L'\\', root); slash >= 0; slash = finalPath.Find(L'\\', slash + 1)) {
        // A listing right takes part in sharing; attributes alone would not.
        UniqueHandle folder(CreateFileW(finalPath.Left(slash), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!folder || !GetFileInformationByHandle(folder.Get(), &info)) return false;
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        held.push_back(std::move(folder));
    }
    return true;
}

std::atomic<PluginLoadGapHook> g_loadGapHook{nullptr};

struct ModuleRegistry {
    CriticalSection lock;
    std::map<HMODULE, uint32_t> loads;
};

ModuleRegistry& Registry()
{
    static ModuleRegistry registry;
    return registry;
}

} // namespace

CString CanonicalizeDllPath(const wchar_t* path, const wchar_t* baseFolder)
{
    const CString piece(path ? path : L"");
    if (!IsRelative(piece) || !baseFolder || !*baseFolder) return piece;
    CString joined;
    joined.Format(L"%s\\%s", baseFolder, piece.GetString());
    CString canonical = RemoveDots(joined);
    if (canonical.GetLength() >= MAX_PATH) return CString();
    return canonical;
}

bool PageMayProbeDll(const wchar_t* path, bool granted)
{
    const CString piece(path ? path : L"");
    // A device name opens a device, never a plug-in file; the system drops "."
    // components before it reads the name ("CON\\." is "CON"), as the load does.
    CString named = RemoveDots(piece);
    named.TrimRight(L"\\/");
    if (NamesReservedDevice(piece) || NamesReservedDevice(named)) return false;
    if (granted && IsDriveLetterPath(piece)) return true;
    if (piece.IsEmpty() || !IsRelative(piece) || piece.Find(L':') >= 0) return false;
    int start = 0;
    for (int index = 0; index <= piece.GetLength(); ++index) {
        if (index < piece.GetLength() && piece[index] != L'\\' && piece[index] != L'/') continue;
        // The system drops a component's trailing dots and spaces: "..." and ".. " climb too.
        const CString part = piece.Mid(start, index - start);
        CString kept = part;
        kept.TrimRight(L". ");
        if (kept.IsEmpty() && !part.IsEmpty() && part != L".") return false;
        start = index + 1;
    }
    return true;
}

HMODULE LoadCheckedLibrary(const wchar_t* path, const PluginSignaturePolicy& policy, HRESULT* failure)
{
    HRESULT ignored = S_OK;
    HRESULT& why = failure ? *failure : ignored;
    // The reason of a step that failed; E_ACCESSDENIED for a path refused as unsafe.
    const auto refuse = [&why](HRESULT reason) -> HMODULE {
        why = reason;
        return nullptr;
    };
    why = S_OK;
    CString full(path ? path : L"");
    if (full.IsEmpty()) return refuse(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // One folder for check and load: a relative piece is the program folder's,
    // never whatever the library search would find.
    if (IsRelative(full)) full = RemoveDots(CCorvixMavrenDlg::GetProgramFolder() + L"\\" + full);
    // Held open, denying writers and deleters, from the check until the module
    // is mapped and known to be this file; so are the folders of the path
    // given and of the path it resolved to, so that the path loaded still
    // leads to it. Nothing of the file runs before then.
    std::vector<UniqueHandle> folders;
    SetLastError(ERROR_SUCCESS);
    if (!HoldFoldersOf(full, folders)) return refuse(GetLastError() ? HResultFromLastError() : E_ACCESSDENIED);
    const UniqueHandle file(
        CreateFileW(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return refuse(HResultFromLastError());
    const CString finalPath = FinalPathOfHandle(file.Get());
    if (finalPath.IsEmpty() || !HoldFoldersOf(finalPath, folders)) return refuse(E_ACCESSDENIED);
    if (FinalPathOfHandle(file.Get()) != finalPath) return refuse(E_ACCESSDENIED);  // moved before its folders were held
    if (!policy.allowUnsigned) {
        const HRESULT verdict = SignatureAccepted(finalPath, file.Get(), policy.requireMakerSigner);
        if (FAILED(verdict)) return refuse(verdict);
    }
    if (const PluginLoadGapHook hook = g_loadGapHook.load()) hook(full);
    HMODULE module = LoadLibraryExW(finalPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return refuse(HResultFromLastError());
    if (!ModuleIsFile(module, file.Get())) {
        FreeLibrary(module);
        return refuse(E_ACCESSDENIED);
    }
    return module;
}

void SetPluginLoadGapHook(PluginLoadGapHook hook)
{
    g_loadGapHook.store(hook);
}

bool RegisterPluginLoad(HMODULE module, CorvixScriptPluginInitFn init, CorvixScriptPluginInit2Fn init2,
                        ICorvixScriptDllPropertyBag* bag)
{
    ModuleRegistry& registry = Registry();
    ScopedLock lock(registry.lock);
    const auto found = registry.loads.find(module);
    if (found != registry.loads.end()) {
        ++found->second;
        return true;
    }
    const int accepted = init2 ? init2(bag) : init ? init() : 0;
    if (!accepted) return false;
    registry.loads[module] = 1;
    return true;
}

void ReleasePluginLoad(HMODULE module, CorvixScriptPluginDestroyFn destroy)
{
    ModuleRegistry& registry = Registry();
    ScopedLock lock(registry.lock);
    const auto found = registry.loads.find(module);
    if (found == registry.loads.end()) {
        if (destroy) destroy();
        return;
    }
    if (--found->second == 0) {
        if (destroy) destroy();
        registry.loads.erase(found);
    }
}
