#include "sources/SourceSideFiles.h"

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "sources/ConnectionSeams.h"
#include "sources/PictureProbe.h"
#include "sources/VideoSource.h"

namespace seams = connection_seams;

namespace {

// The plug-in's registered settings document and configuration page.
void LoadPluginSettings(CVideoSource& source, const CString& path)
{
    static const wchar_t kPrefix[] = L"html:plugin:";
    CString name = path;
    const int star = name.Find(L'*');
    if (star >= 0) name = name.Left(star);
    CString id = name.Mid(int(wcslen(kPrefix)));
    id.MakeLower();

    CString value;
    if (seams::LookupHtmlResource(source.m_owner, L"plugin_xml:" + id, value)) {
        CKRXMLParser document;
        if (SUCCEEDED(document.Load(value, FALSE))) source.ApplySideFileSettings(document);
    }
    const CString configKey = L"plugin_config:" + id;
    if (seams::LookupHtmlResource(source.m_owner, configKey, value)) source.m_configSideFile = L"html:" + configKey;
}

// The file a page path names: the address behind "htmlurl:" and "html:" forms.
CString PageFileOf(CVideoSource& source, const CString& path)
{
    if (StringStartsWith(path, L"htmlurl:")) {
        const int prefix = int(wcslen(L"htmlurl:"));
        const int star = path.Find(L'*', prefix);
        return star >= 0 ? path.Mid(prefix, star - prefix) : path;
    }
    if (StringStartsWith(path, L"html:")) {
        // The name without the content state a save appends after '*', as the
        // page set-up resolves it.
        CString name, state, address, base;
        SplitSourcePath(name, state, path);
        if (source.ResolveHtmlName(name.Mid(name.Find(L':') + 1), address, base)) return address;
    }
    return path;
}

bool IsPageOrMovieExtension(const CString& extension)
{
    return extension == L".htm" || extension == L".html" || extension == L".mht" || extension == L".swf";
}

} // namespace

void ApplyPageCookieParams(CVideoSource& source, const CString& xml)
{
    CKRXMLParser2 params;
    if (xml.IsEmpty() || FAILED(params.LoadXml(xml))) return;
    CString value;
    if (params.GetAttribute(L"cookiepath", value) == S_OK) {
        source.m_browserCookiePath = value;
        SetCookieFlag(source.m_browserCookieFlags, kCookieUsePath, true);
    }
    if (params.GetAttribute(L"cookiepersist", value) == S_OK)
        SetCookieFlag(source.m_browserCookieFlags, kCookiePersist, ParseLong(value) != 0);
    if (params.GetAttribute(L"localrequestctx", value) == S_OK)
        SetCookieFlag(source.m_browserCookieFlags, kCookieLocalRequestContext, ParseLong(value) != 0);
}

void LoadPageSideFiles(CVideoSource& source)
{
    ApplyPageCookieParams(source, seams::PageSourceHtmlParams(source.m_owner));

    const CString& path = source.m_item;
    if (StringStartsWith(path, L"html:plugin:")) {
        LoadPluginSettings(source, path);
        return;
    }
    if (StringStartsWith(path, L"<")) return;

    CString file = PageFileOf(source, path);
    const int star = file.Find(L'*');
    if (star >= 0) file = file.Left(star);
    const int dot = file.ReverseFind(L'.');
    if (dot < 0) return;
    const CString original = file.Mid(dot);
    CString extension = original;
    extension.MakeLower();
    if (!IsPageOrMovieExtension(extension)) return;

    const CString base = file.Left(dot);
    CString candidate;
    candidate.Format(L"%s.cfg", base);
    if (FileExists(candidate)) {
        source.m_configSideFile = candidate;
    } else {
        candidate.Format(L"%s_config.%s", base, original.Mid(1));
        if (FileExists(candidate)) source.m_configSideFile = candidate;
    }
    CString settingsFile;
    settingsFile.Format(L"%s.xml", base);
    CKRXMLParser document;
    if (SUCCEEDED(document.Load(settingsFile, TRUE))) source.ApplySideFileSettings(document);
}
