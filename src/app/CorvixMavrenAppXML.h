// The application configuration: one XML text, built into the program or kept
// beside it as "<program>.config", with "param" settings and "prop" main-window
// properties inside "configuration/appSettings".
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "core/SettingText.h"
#include "core/XMLSerializeContext.h"
#include "platform/String.h"

// One "param" or "prop" entry: key, value, and the file whose text replaces the value.
class CCorvixMavrenAppXML_param {
public:
    virtual ~CCorvixMavrenAppXML_param() = default;
    virtual bool Serialize(CXMLSerializeContext& context);
    // On load: the file's text into value, environment references in value
    // expanded, "environment_NAME" keys set that variable. The file's read result.
    HRESULT ResolveAppParam(const CString& baseFolder);

    CString key, value, file;
};

class CCorvixMavrenAppXML {
public:
    virtual ~CCorvixMavrenAppXML() = default;
    // Both lists; on load every entry resolved and the params put in the settings map.
    virtual bool Serialize(CXMLSerializeContext& context);

    // Loads the configuration from a text, or when that is empty from a file.
    // Fills the settings, the property list and (when the document binds) the
    // configuration text; 'colourScheme' gets "appSettings/uicolors" either way.
    // Answers why the configuration was not read (the parser's reason and line,
    // another root element); empty when it was, or when there is no file.
    CString Load(const CString& text, const CString& file, CString& configurationText, CString& colourScheme);

    CString m_baseFolder;
    std::map<CString, CString> m_settings;
    std::vector<CCorvixMavrenAppXML_param> m_props;
};

// The process's configuration and its text (empty until a configuration bound).
CCorvixMavrenAppXML& AppConfiguration();
CString& AppConfigurationText();

// Looks a setting up (exact key). Not found: 'value' = the default (empty for
// none) and false.
bool GetAppSetting(const wchar_t* key, CString& value, const wchar_t* defaultValue = nullptr);
