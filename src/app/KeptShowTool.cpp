#include "app/KeptShowTool.h"

#include <windows.h>

#include <string>

#include "core/Log.h"
#include "core/SaveBytes.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/KeptShowCommand.h"
#include "platform/ErrorInfo.h"
#include "platform/Handles.h"

namespace {

constexpr wchar_t kWord[] = L"keptshow";

// The key and value name of 'value': the part after the last backslash is the
// name; before it, the key, with or without the root's name in front.
void SplitValuePath(const CString& value, const CString& studioKey, CString& key, CString& name)
{
    const int slash = value.ReverseFind(L'\\');
    if (slash < 0) {
        key = studioKey;
        name = value;
        return;
    }
    key = value.Left(slash);
    name = value.Mid(slash + 1);
    for (const wchar_t* root : {L"HKEY_CURRENT_USER\\", L"HKCU\\"}) {
        const int length = int(wcslen(root));
        if (key.Left(length).CompareNoCase(root) == 0) {
            key = key.Mid(length);
            break;
        }
    }
}

HRESULT WriteTextAsStored(const CString& path, const CString& text)
{
    const std::string utf8 = "\xEF\xBB\xBF" + ToUtf8(text);
    return SaveBytesReplacingFile(path, utf8.data(), ULONG(utf8.size()));
}

// A show that loads, saved as the studio saves a presentation.
HRESULT WriteLoadableShow(const CString& path, const CString& text)
{
    CXMLSerializeContext context(1, 0);
    if (!context.Load(text, false)) return E_FAIL;
    return context.Save(path);
}

void SayOnConsole(const CString& text)
{
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    UniqueHandle console;
    if (!out || out == INVALID_HANDLE_VALUE) {
        // A program started from a console window has none of its own: the one it was started from.
        if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
        console.Reset(::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!console) return;
        out = console.Get();
    }
    const std::string utf8 = ToUtf8(text + L"\r\n");
    DWORD written = 0;
    ::WriteFile(out, utf8.data(), DWORD(utf8.size()), &written, nullptr);
}

} // namespace

KeptShowResult WriteKeptShowToFile(const CString& value, const CString& file, const CString& studioKey)
{
    CString key, name;
    SplitValuePath(value, studioKey, key, name);
    const CString where = FormatString(L"\"%s\" under HKEY_CURRENT_USER\\%s", EscapeControlChars(name).GetString(),
                                       EscapeControlChars(key).GetString());
    // Named in full: a name without a folder lands where the program was started from.
    const CString named = FullFileName(file);
    KeptShowResult result;
    DWORD type = REG_NONE, size = 0;
    LONG read = ::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size);
    std::wstring buffer(size / sizeof(wchar_t) + 2, L'\0');  // room for a last odd byte and a zero
    size = DWORD(buffer.size() * sizeof(wchar_t));
    if (read == ERROR_SUCCESS)
        read = ::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type, buffer.data(), &size);
    if (read != ERROR_SUCCESS) {
        result.words = FormatString(L"There is no value %s (%s).", where.GetString(),
                                    SystemFailureText(HRESULT_FROM_WIN32(read)).GetString());
        return result;
    }
    HRESULT written = S_OK;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        const CString text(buffer.c_str());  // up to its first zero
        const CString problem = CCorvixMavrenDlg::ShowTextProblem(text);
        if (problem.IsEmpty()) {
            written = WriteLoadableShow(file, text);
            result.code = KeptShowResult::kLoads;
            result.words = FormatString(L"The show %s was written to %s: open it with File > Load presentation...",
                                        where.GetString(), EscapeControlChars(named).GetString());
        } else {
            written = WriteTextAsStored(file, text);
            result.code = KeptShowResult::kNeedsMending;
            result.words = FormatString(L"The text of %s was written to %s as it is stored; it does not load as it "
                                        L"is (%s): mend it there, then open it with File > Load presentation...",
                                        where.GetString(), EscapeControlChars(named).GetString(), problem.GetString());
        }
    } else {
        written = SaveBytesReplacingFile(file, buffer.data(), size);
        result.code = KeptShowResult::kNeedsMending;
        result.words = FormatString(L"%s is not stored as text (registry type %lu); its bytes were written to %s as "
                                    L"they are.",
                                    where.GetString(), type, EscapeControlChars(named).GetString());
    }
    if (FAILED(written)) {
        result.code = KeptShowResult::kFailed;
        result.words = FormatString(L"The value %s could not be written to %s (%s, 0x%08X).", where.GetString(),
                                    EscapeControlChars(named).GetString(), SystemFailureText(written).GetString(),
                                    unsigned(written));
    }
    return result;
}

bool RunKeptShowWord(const std::vector<CKRCommandLine::Word>& words, const CString& studioKey, int& exitCode)
{
    for (size_t index = 0; index < words.size(); ++index) {
        if (words[index].text.CompareNoCase(kWord) != 0) continue;
        KeptShowResult result;
        if (index + 2 < words.size()) {
            result = WriteKeptShowToFile(words[index + 1].text, words[index + 2].text, studioKey);
        } else {
            result.code = KeptShowResult::kUsage;
            result.words = L"Usage: CorvixMavren.exe keptshow \"<value>\" <file>.MPres (the value as the studio "
                           L"named it, with its key)";
        }
        WriteLogLine(result.words);
        SayOnConsole(result.words);
        exitCode = int(result.code);
        return true;
    }
    return false;
}
