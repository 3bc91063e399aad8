// The programs registered for a file's type, as the page lists them to choose
// one to open the file with.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "core/Base64Codec.h"
#include "core/FrameImageEncoder.h"
#include "core/GdiplusStartup.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/ShellCalls.h"

namespace {

// A packaged program's logo is a picture file; a larger one is no icon.
constexpr LONGLONG kLargestLogoBytes = 1024 * 1024;

// The bytes of a logo file, as they are.
std::vector<BYTE> LogoFileBytes(const wchar_t* location)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(CurrentShellCalls().loadIndirectString(location, path, MAX_PATH, nullptr))) return {};
    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > kLargestLogoBytes) return {};
    std::vector<BYTE> bytes(size_t(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), DWORD(bytes.size()), &read, nullptr)) return {};
    bytes.resize(read);
    return bytes;
}

// A PNG of the icon at a file's index.
std::vector<BYTE> IconPictureBytes(const wchar_t* location, int index)
{
    UniqueIcon icon(ExtractIconW(GetModuleHandleW(nullptr), location, UINT(index)));
    // 1 answers a file that is no icon source: nothing to destroy.
    if (reinterpret_cast<ULONG_PTR>(icon.Get()) < 2) {
        icon.Release();
        return {};
    }
    GdiplusSession gdiplus;
    std::vector<BYTE> bytes;
    if (!gdiplus || FAILED(EncodeIconPicture(icon.Get(), L"image/png", bytes))) return {};
    return bytes;
}

// The picture of a program's icon; empty when none was obtained.
std::vector<BYTE> ProgramIconPicture(const wchar_t* location, int index)
{
    return location[0] == L'@' ? LogoFileBytes(location) : IconPictureBytes(location, index);
}

// One of a file type's default-program texts; false when the query fails (an
// empty text is an answer too).
bool DefaultProgramText(ASSOCSTR what, const CString& type, CString& text)
{
    text.Empty();
    DWORD size = 0;
    if (FAILED(CurrentShellCalls().assocQueryString(0, what, type, nullptr, nullptr, &size))) return false;
    if (size == 0) return true;
    std::wstring answer(size, L'\0');
    if (FAILED(CurrentShellCalls().assocQueryString(0, what, type, nullptr, answer.data(), &size))) return false;
    answer.resize(wcsnlen(answer.c_str(), answer.size()));
    text = answer.c_str();
    return true;
}

// A text a handler hands out, freed once read; the call's failure leaves it empty.
template <class Getter> bool TakeHandlerText(Getter getter, CString& text)
{
    LPWSTR raw = nullptr;
    const bool got = SUCCEEDED(getter(&raw));
    if (got && raw) text = raw;
    CoTaskMemFree(raw);
    return got;
}

// The program's element in the document; the first failing XML call ends the work.
HRESULT DescribeProgram(CKRXMLParser& document, size_t position, IAssocHandler& handler, const CString& executable,
                        const CString& friendlyName)
{
    const CString element = FormatString(L"AssocProg %d", int(position));
    RETURN_IF_FAILED(document.SetAttribute(element + L"\\index", FormatString(L"%d", int(position))));
    bool isDefault = false;
    CString name, uiName;
    if (TakeHandlerText([&](LPWSTR* out) { return handler.GetName(out); }, name)) {
        RETURN_IF_FAILED(document.SetAttribute(element + L"\\name", name));
        isDefault = !executable.IsEmpty() && name == executable;
    }
    if (TakeHandlerText([&](LPWSTR* out) { return handler.GetUIName(out); }, uiName)) {
        RETURN_IF_FAILED(document.SetAttribute(element + L"\\uiname", uiName));
        isDefault = isDefault || (!friendlyName.IsEmpty() && uiName == friendlyName);
    }
    RETURN_IF_FAILED(document.SetAttribute(element + L"\\default", isDefault ? L"true" : L"false"));
    CString location;
    int index = 0;
    if (!TakeHandlerText([&](LPWSTR* out) { return handler.GetIconLocation(out, &index); }, location) ||
        location.IsEmpty())
        return S_OK;
    const std::vector<BYTE> picture = ProgramIconPicture(location, index);
    std::string text;
    if (picture.empty() || FAILED(CBase64Codec().Encode(picture.data(), picture.size(), text))) return S_OK;
    return document.SetAttribute(element + L"\\icon", CString(std::wstring(text.begin(), text.end()).c_str()));
}

} // namespace

HRESULT FileManager::GetAssociatedPrograms(BSTR file, BSTR* xml)
{
    ScopedLock lock(m_managerLock);
    if (!file) return E_INVALIDARG;
    if (!xml) return E_POINTER;
    if (m_currentDirectory.IsEmpty()) return E_FAIL;
    const CString name(file);
    const int dot = name.ReverseFind(L'.');
    RETURN_HR_IF(E_INVALIDARG, dot < 0);
    const CString type = name.Mid(dot);
    CString full;
    RETURN_IF_FAILED(PathInCurrentDirectory(name, full));

    m_programHandlers.clear();
    m_programHandlersType = type;
    ComPtr<IEnumAssocHandlers> handlers;
    RETURN_IF_FAILED(CurrentShellCalls().assocEnumHandlers(type, ASSOC_FILTER_RECOMMENDED, handlers.Put()));
    for (;;) {
        ComPtr<IAssocHandler> handler;
        ULONG fetched = 0;
        if (handlers->Next(1, handler.Put(), &fetched) != S_OK || !handler) break;
        m_programHandlers.push_back(std::move(handler));
    }

    CKRXMLParser document;
    RETURN_IF_FAILED(document.CreateNew(L"AssociatedPrograms", nullptr));
    // Without a friendly name no program is the default; without an executable
    // only the friendly name is compared.
    CString friendlyName, executable;
    if (DefaultProgramText(ASSOCSTR_FRIENDLYAPPNAME, type, friendlyName))
        DefaultProgramText(ASSOCSTR_EXECUTABLE, type, executable);
    for (size_t i = 0; i < m_programHandlers.size(); ++i)
        RETURN_IF_FAILED(DescribeProgram(document, i, *m_programHandlers[i], executable, friendlyName));
    return document.GetXml(xml);
}
