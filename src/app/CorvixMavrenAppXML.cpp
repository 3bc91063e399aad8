#include "app/CorvixMavrenAppXML.h"

#include <shlwapi.h>

#include "core/XmlLoadFailure.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

bool ExchangeAppParamList(CXMLSerializeContext& context, const wchar_t* name,
                          std::vector<CCorvixMavrenAppXML_param>& list)
{
    if (context.IsLoading()) {
        list.clear();
        list.resize(size_t(context.CountChildren(name)));
    }
    for (size_t i = 0; i < list.size(); ++i) {
        CXMLSerializeContext child = context.Child(FormatString(L"%s:%i", name, int(i)));
        if (!child.ExchangeObject(list[i])) return false;
    }
    return true;
}

CString WideFromCodePage(UINT codePage, const char* bytes, size_t length)
{
    if (!length) return CString();
    const int needed = MultiByteToWideChar(codePage, 0, bytes, int(length), nullptr, 0);
    if (needed <= 0) return CString();
    std::wstring text(size_t(needed), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, int(length), text.data(), needed);
    return CString(std::move(text));
}

// Code units of 2 or 4 bytes, each taken by its low 16 bits.
CString FromUnits(const BYTE* bytes, size_t length, size_t unitSize, bool bigEndian)
{
    std::wstring text;
    for (size_t at = 0; at + unitSize <= length; at += unitSize) {
        const BYTE* unit = bytes + at;
        text += bigEndian ? wchar_t(unit[unitSize - 2] << 8 | unit[unitSize - 1]) : wchar_t(unit[0] | unit[1] << 8);
    }
    return CString(std::move(text));
}

} // namespace

CString DecodeText(const BYTE* bytes, size_t length)
{
    if (!bytes || !length) return CString();
    CString text;
    if (length > 3 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0)
        text = FromUnits(bytes + 4, length - 4, 4, false);
    else if (length > 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        text = FromUnits(bytes + 4, length - 4, 4, true);
    else if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        text = WideFromCodePage(CP_UTF8, reinterpret_cast<const char*>(bytes + 3), length - 3);
    else if (length > 1 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        text = FromUnits(bytes + 2, length - 2, 2, true);
    else if (length > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        text = FromUnits(bytes + 2, length - 2, 2, false);
    else
        text = WideFromCodePage(CP_THREAD_ACP, reinterpret_cast<const char*>(bytes), length);
    const int end = text.Find(L'\0');
    return end >= 0 ? text.Left(end) : text;
}

HRESULT ReadTextFile(const CString& baseFolder, const CString& path, CString& text)
{
    const CString full = PathIsRelativeW(path) ? FormatString(L"%s\\%s", baseFolder, path) : path;
    UniqueHandle file(CreateFileW(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    RETURN_LAST_ERROR_IF(!file);
    LARGE_INTEGER size{};
    RETURN_LAST_ERROR_IF(!GetFileSizeEx(file.Get(), &size));
    RETURN_HR_IF(E_OUTOFMEMORY, size.QuadPart >= (1ll << 31));
    text.Empty();
    if (size.QuadPart == 0) return S_OK;
    return ComBoundary([&] {
        std::vector<BYTE> bytes(size_t(size.QuadPart));
        DWORD read = 0;
        RETURN_LAST_ERROR_IF(!ReadFile(file.Get(), bytes.data(), DWORD(bytes.size()), &read, nullptr));
        text = DecodeText(bytes.data(), read);
        return S_OK;
    });
}

CString ExpandEnvironment(const CString& text)
{
    const DWORD needed = ExpandEnvironmentStringsW(text, nullptr, 0);
    if (!needed) return text;
    std::wstring expanded(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text, expanded.data(), needed);
    if (!written || written > needed) return text;
    expanded.resize(written - 1);
    return CString(std::move(expanded));
}

bool CCorvixMavrenAppXML_param::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"key", key, CString());
    context.ExchangeField(L"value", value, CString());
    if (context.IsLoading()) context.ExchangeField(L"file", file, CString());
    return true;
}

HRESULT CCorvixMavrenAppXML_param::ResolveAppParam(const CString& baseFolder)
{
    HRESULT result = S_OK;
    const CString path = ExpandEnvironment(file);
    if (!path.IsEmpty()) {
        CString text;
        result = ReadTextFile(baseFolder, path, text);
        // A file that cannot be read leaves the entry its own value.
        if (SUCCEEDED(result)) value = text;
    }
    file.Empty();
    value = ExpandEnvironment(value);
    if (key.Find(L"environment_") == 0) SetEnvironmentVariableW(key.Mid(key.Find(L'_') + 1), value);
    return result;
}

bool CCorvixMavrenAppXML::Serialize(CXMLSerializeContext& context)
{
    CXMLSerializeContext settings = context.Child(L"appSettings", CXMLSerializeContext::kElement, true);
    std::vector<CCorvixMavrenAppXML_param> params;
    const bool paramsRead = ExchangeAppParamList(settings, L"param", params);
    const bool propsRead = ExchangeAppParamList(settings, L"prop", m_props);
    if (context.IsLoading()) {
        for (auto& param : params) param.ResolveAppParam(m_baseFolder);
        for (auto& prop : m_props) prop.ResolveAppParam(m_baseFolder);
        for (const auto& param : params) m_settings[param.key] = param.value;
    }
    return paramsRead && propsRead;
}

CString CCorvixMavrenAppXML::Load(const CString& text, const CString& file, CString& configurationText,
                                  CString& colourScheme)
{
    CXMLSerializeContext context(1, 0);
    const bool fromFile = text.IsEmpty();
    if (fromFile && ::GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        // The file is optional: without it every setting has its default.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return CString();
    }
    if (!context.Load(fromFile ? file : text, fromFile)) return context.LoadFailure();
    CXMLSerializeContext root = context.Child(L"configuration");
    if (root.ExchangeObject(*this)) configurationText = context.GetDocumentXml();
    CXMLSerializeContext colours = root.Child(L"appSettings").Child(L"uicolors");
    colourScheme = colours.GetNode() ? colours.GetXml() : CString();
    if (root.GetNode()) return CString();
    CString problem = FormatString(L"its root element is <%s>, a settings file's is <configuration>",
                                   RootElementName(context.GetDocument()).GetString());
    const long line = RootElementLine(fromFile ? file.GetString() : text.GetString(), fromFile);
    if (line > 0) problem.AppendFormat(L" (line %ld)", line);
    return problem;
}

CCorvixMavrenAppXML& AppConfiguration()
{
    static CCorvixMavrenAppXML configuration;
    return configuration;
}

CString& AppConfigurationText()
{
    static CString text;
    return text;
}

bool GetAppSetting(const wchar_t* key, CString& value, const wchar_t* defaultValue)
{
    const auto& settings = AppConfiguration().m_settings;
    const auto found = settings.find(CString(key));
    if (found == settings.end()) {
        value = defaultValue;
        return false;
    }
    value = found->second;
    return true;
}
