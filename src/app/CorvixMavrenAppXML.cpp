#include "app/CorvixMavrenAppXML.h"

#include "core/XmlLoadFailure.h"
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

} // namespace

bool CCorvixMavrenAppXML_param::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"key", key, CString());
    context.ExchangeField(L"value", value, CString());
    if (context.IsLoading()) context.ExchangeField(L"file", file, CString());
    return true;
}

HRESULT CCorvixMavrenAppXML_param::ResolveAppParam(const CString& baseFolder)
{
    const HRESULT result = ResolveSettingText(baseFolder, file, value);
    file.Empty();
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
