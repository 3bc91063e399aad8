// The file operations on a file of an instance's current directory. A name that
// a verb acts on must be a bare name whose full path stays inside the root; the
// verbs that only show a file or read its type take any name whose path stays
// inside the current directory.
#include <shlobj.h>

#include <cwctype>

#include "core/LocalPaths.h"
#include "core/ReadOnlyFile.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/SystemMessage.h"
#include "plugins/filemanager/PathFunctions.h"
#include "plugins/filemanager/RecycleOperation.h"
#include "plugins/filemanager/ShellCalls.h"

namespace {

constexpr HRESULT kOutsideCurrentDirectory = HRESULT_FROM_WIN32(ERROR_CURRENT_DIRECTORY);

constexpr wchar_t kDeleteOutside[] = L"Attempt to delete file outside of current directory";
constexpr wchar_t kDeleteType[] = L"Can't delete file of this type";
constexpr wchar_t kRenameOutside[] = L"Attempt to rename file outside of current directory";
constexpr wchar_t kRenameType[] = L"Can't rename file of this type";
constexpr wchar_t kChangeExtension[] = L"Attempt to change extension";

// Hands the text to the page's reply and answers the result.
HRESULT Answer(BSTR* error, HRESULT result, const CString& text)
{
    *error = BStr(text).Detach();
    return result;
}

// The text from the last "." on ("" without one).
CString DottedExtensionOf(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    return dot < 0 ? CString() : path.Mid(dot);
}

bool IsExistingFile(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A program index as pages write it: decimal, a sign and leading blanks allowed,
// digits up to the first other character; false for no digits or out of range.
bool ReadProgramIndex(const wchar_t* text, size_t count, size_t& index)
{
    while (iswspace(*text)) ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
    if (!iswdigit(*text)) return false;
    long long value = 0;
    for (; iswdigit(*text); ++text) {
        value = value * 10 + (*text - L'0');
        if (value > 0x7FFFFFFF) return false;
    }
    if (negative && value != 0) return false;
    if (size_t(value) >= count) return false;
    index = size_t(value);
    return true;
}

} // namespace

HRESULT FileManager::FileInCurrentDirectory(const CString& name, CString& full)
{
    ScopedLock lock(m_managerLock);
    if (name.Find(L"..") >= 0 || name.FindOneOf(L"\\/:") >= 0) return kOutsideCurrentDirectory;
    full = JoinPath(m_currentDirectory, name);
    return IsInsideRoot(m_root, full) ? S_OK : kOutsideCurrentDirectory;
}

HRESULT FileManager::PathInCurrentDirectory(const CString& name, CString& full)
{
    ScopedLock lock(m_managerLock);
    // Judged as the system reads it ("a..b.mp4" is a name, "..\x.mp4" leaves),
    // and that reading is the path used.
    CString path = FullPathOf(JoinPath(m_currentDirectory, name));
    if (path.GetLength() > 3 && path[path.GetLength() - 1] == L'\\') path = path.Left(path.GetLength() - 1);
    CString folder;
    // A drive root is its own folder, so it is no name in any directory.
    if (path.IsEmpty() || FAILED(ParentDirectory(path, folder)) || folder == path) return kOutsideCurrentDirectory;
    // Both what is named and the folder a shell window would open on lie in the
    // current directory: the directory itself is no name in it. Streams
    // ("a.mp4:s", and "C:x.mp4" read after the directory) are no files of it.
    if (!IsInsideRoot(m_currentDirectory, folder) || !IsInsideRoot(m_currentDirectory, path))
        return kOutsideCurrentDirectory;
    full = path;
    return S_OK;
}

HRESULT FileManager::DeleteFile(BSTR file, BOOL toRecycleBin, BSTR* error)
{
    ScopedLock lock(m_managerLock);
    if (!file) return E_INVALIDARG;
    if (!error) return E_POINTER;
    if (m_currentDirectory.IsEmpty()) return E_FAIL;
    CString full;
    if (FAILED(FileInCurrentDirectory(file, full))) return Answer(error, kOutsideCurrentDirectory, kDeleteOutside);
    if (!IsAllowedExtension(file)) return Answer(error, E_ACCESSDENIED, kDeleteType);
    if (toRecycleBin) {
        const HRESULT recycled = MoveToRecycleBin(full);
        return Answer(error, recycled, FAILED(recycled) ? SystemMessageText(HRESULT_CODE(recycled)) : CString());
    }
    if (!::DeleteFileW(full)) return Answer(error, E_FAIL, SystemMessageText(GetLastError()));
    return Answer(error, S_OK, CString());
}

HRESULT FileManager::RenameFile(BSTR oldName, BSTR newName, BSTR* error)
{
    ScopedLock lock(m_managerLock);
    if (!oldName || !newName) return E_INVALIDARG;
    if (!error) return E_POINTER;
    if (m_currentDirectory.IsEmpty()) return E_FAIL;
    CString oldFull, newFull;
    if (FAILED(FileInCurrentDirectory(oldName, oldFull)) || FAILED(FileInCurrentDirectory(newName, newFull)))
        return Answer(error, kOutsideCurrentDirectory, kRenameOutside);
    if (!IsAllowedExtension(oldName)) return Answer(error, E_ACCESSDENIED, kRenameType);
    const CString newExtension = DottedExtensionOf(newFull);
    if (newExtension.IsEmpty() || newExtension != DottedExtensionOf(oldFull))
        return Answer(error, MK_E_INVALIDEXTENSION, kChangeExtension);
    PathError code = kPathNoException;
    if (!ValidatePath(oldFull, &code)) return Answer(error, E_FAIL, PathErrorName(code));
    code = kPathNoException;
    if (!ValidatePath(newFull, &code) && code != kPathNotExists) return Answer(error, E_FAIL, PathErrorName(code));
    // An existing target of the same name is replaced, unless it is read-only.
    if (const HRESULT kept = RefuseReadOnlyFile(newFull); FAILED(kept))
        return Answer(error, E_FAIL, SystemMessageText(HRESULT_CODE(kept)));
    if (!MoveFileExW(oldFull, newFull, MOVEFILE_REPLACE_EXISTING))
        return Answer(error, E_FAIL, SystemMessageText(GetLastError()));
    return Answer(error, S_OK, CString());
}

HRESULT FileManager::OpenFileLocation(BSTR file)
{
    if (!file) return E_INVALIDARG;
    ScopedLock lock(m_managerLock);
    if (m_currentDirectory.IsEmpty()) return E_FAIL;
    CString full;
    RETURN_IF_FAILED(PathInCurrentDirectory(file, full));
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(full);
    RETURN_HR_IF_NULL(E_FAIL, item);
    const HRESULT opened = CurrentShellCalls().openFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    return opened;
}

HRESULT FileManager::OpenFileWith(BSTR file, BSTR program)
{
    if (!file || !program) return E_INVALIDARG;
    ScopedLock lock(m_managerLock);
    if (m_currentDirectory.IsEmpty() || m_programHandlers.empty()) return E_FAIL;
    CString full;
    RETURN_IF_FAILED(FileInCurrentDirectory(file, full));
    RETURN_HR_IF(E_ACCESSDENIED, !IsAllowedExtension(file));
    // The handlers listed were for one file type: only an existing file of that type opens with them.
    RETURN_HR_IF(E_INVALIDARG, _wcsicmp(DottedExtensionOf(full), m_programHandlersType) != 0 || !IsExistingFile(full));
    size_t index = 0;
    RETURN_HR_IF(E_INVALIDARG, !ReadProgramIndex(program, m_programHandlers.size(), index));
    ScopedLock request(m_requestLock);
    m_requestPath = full;
    m_requestIndex = UINT(index);
    SetEvent(m_requestEvent.Get());
    WaitForSingleObject(m_doneEvent.Get(), INFINITE);
    return S_OK;
}

HRESULT FileManager::WriteMetadata(BSTR file, BSTR comment)
{
    if (!file || !comment) return E_INVALIDARG;
    CString full;
    RETURN_IF_FAILED(FileInCurrentDirectory(file, full));
    RETURN_HR_IF(E_ACCESSDENIED, !IsAllowedExtension(file));
    m_collector->WriteComment(CString(file), CString(comment));
    return S_OK;
}
