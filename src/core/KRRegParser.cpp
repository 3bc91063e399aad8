#include "core/KRRegParser.h"

#include <cwchar>
#include <vector>

#include "core/StringHelpers.h"
#include "platform/HResult.h"

namespace {

HRESULT FromRegistryError(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// A signed value through the read of its unsigned twin; a failed read leaves it unchanged.
template <class Unsigned, class Signed, class Read> HRESULT ReadAsSigned(Signed& value, Signed defaultValue, Read read)
{
    Unsigned stored = 0;
    const HRESULT hr = read(stored, Unsigned(defaultValue));
    if (SUCCEEDED(hr)) value = Signed(stored);
    return hr;
}

} // namespace

CKRRegParser::CKRRegParser(HKEY root, const wchar_t* subKey, HRESULT* result, REGSAM access)
{
    const HRESULT hr = CreateKey(root, subKey, access);
    if (result) *result = hr;
}

CKRRegParser::~CKRRegParser()
{
    if (m_key) RegFlushKey(m_key.Get());
}

HRESULT CKRRegParser::CreateKey(HKEY root, const wchar_t* subKey, REGSAM access)
{
    RETURN_HR_IF(E_UNEXPECTED, m_key.IsValid());
    const LONG error =
        RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, m_key.Put(), nullptr);
    RETURN_IF_FAILED(FromRegistryError(error));
    return m_key ? S_OK : E_FAIL;
}

HRESULT CKRRegParser::OpenValueKey(const wchar_t* name, ValueKey& target)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_key);
    RETURN_HR_IF_NULL(E_POINTER, name);
    const wchar_t* lastBackslash = wcsrchr(name, L'\\');
    if (!lastBackslash) {
        target.key = m_key.Get();
        target.valueName = name;
        return S_OK;
    }
    const CString path(name, int(lastBackslash - name));
    const LONG error = RegCreateKeyExW(m_key.Get(), path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                       nullptr, target.subKey.Put(), nullptr);
    RETURN_IF_FAILED(FromRegistryError(error));
    target.key = target.subKey.Get();
    target.valueName = lastBackslash + 1;
    return S_OK;
}

HRESULT CKRRegParser::WriteValue(const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    ValueKey target;
    RETURN_IF_FAILED(OpenValueKey(name, target));
    return FromRegistryError(
        RegSetValueExW(target.key, target.valueName, 0, type, static_cast<const BYTE*>(data), size));
}

template <class T> HRESULT CKRRegParser::ReadNumber(const wchar_t* name, DWORD type, T& value, T defaultValue)
{
    ValueKey target;
    RETURN_IF_FAILED(OpenValueKey(name, target));
    DWORD storedType = REG_NONE, size = 0;
    LONG error = RegQueryValueExW(target.key, target.valueName, nullptr, &storedType, nullptr, &size);
    if (error == ERROR_SUCCESS && storedType == type && size == sizeof(T)) {
        T read{};
        error = RegQueryValueExW(target.key, target.valueName, nullptr, &storedType, reinterpret_cast<BYTE*>(&read),
                                 &size);
        if (error == ERROR_SUCCESS && storedType == type && size == sizeof(T)) {
            value = read;
            return S_OK;
        }
    }
    value = defaultValue;
    return S_FALSE;
}

HRESULT CKRRegParser::WriteDWORD(const wchar_t* name, DWORD value)
{
    return WriteValue(name, REG_DWORD, &value, sizeof(value));
}

HRESULT CKRRegParser::WriteInt(const wchar_t* name, int value) { return WriteDWORD(name, DWORD(value)); }
HRESULT CKRRegParser::WriteInt(const wchar_t* name, long value) { return WriteDWORD(name, DWORD(value)); }

HRESULT CKRRegParser::WriteUInt64(const wchar_t* name, UINT64 value)
{
    return WriteValue(name, REG_QWORD, &value, sizeof(value));
}

HRESULT CKRRegParser::WriteInt64(const wchar_t* name, INT64 value) { return WriteUInt64(name, UINT64(value)); }

HRESULT CKRRegParser::WriteDouble(const wchar_t* name, double value)
{
    return ComBoundary([&] {
        CString text;
        text.Format(L"%.9e", value);
        return WriteString(name, text);
    });
}

HRESULT CKRRegParser::WriteFloat(const wchar_t* name, float value) { return WriteDouble(name, double(value)); }

HRESULT CKRRegParser::WriteString(const wchar_t* name, const wchar_t* text)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_key);
    RETURN_HR_IF_NULL(E_POINTER, name);
    RETURN_HR_IF_NULL(E_POINTER, text);
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    return WriteValue(name, REG_SZ, text, DWORD(bytes));
}

HRESULT CKRRegParser::ReadDWORD(const wchar_t* name, DWORD& value, DWORD defaultValue)
{
    return ReadNumber(name, REG_DWORD, value, defaultValue);
}

HRESULT CKRRegParser::ReadInt(const wchar_t* name, int& value, int defaultValue)
{
    return ReadAsSigned<DWORD>(value, defaultValue, [&](DWORD& read, DWORD fallback) {
        return ReadDWORD(name, read, fallback);
    });
}

HRESULT CKRRegParser::ReadInt(const wchar_t* name, long& value, long defaultValue)
{
    return ReadAsSigned<DWORD>(value, defaultValue, [&](DWORD& read, DWORD fallback) {
        return ReadDWORD(name, read, fallback);
    });
}

HRESULT CKRRegParser::ReadUInt64(const wchar_t* name, UINT64& value, UINT64 defaultValue)
{
    return ReadNumber(name, REG_QWORD, value, defaultValue);
}

HRESULT CKRRegParser::ReadInt64(const wchar_t* name, INT64& value, INT64 defaultValue)
{
    return ReadAsSigned<UINT64>(value, defaultValue, [&](UINT64& read, UINT64 fallback) {
        return ReadUInt64(name, read, fallback);
    });
}

HRESULT CKRRegParser::ReadString(const wchar_t* name, CString& text, const wchar_t* defaultText)
{
    ValueKey target;
    RETURN_IF_FAILED(OpenValueKey(name, target));
    return ComBoundary([&] {
        DWORD type = REG_NONE, size = 0;
        LONG error = RegQueryValueExW(target.key, target.valueName, nullptr, &type, nullptr, &size);
        if (error == ERROR_SUCCESS && IsText(type)) {
            // Room for an odd last byte and for a terminating zero that the stored
            // data may lack: the text always ends inside the buffer.
            std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
            DWORD bytes = DWORD((buffer.size() - 1) * sizeof(wchar_t));
            error = RegQueryValueExW(target.key, target.valueName, nullptr, &type,
                                     reinterpret_cast<BYTE*>(buffer.data()), &bytes);
            if (error == ERROR_SUCCESS && IsText(type)) {
                const size_t units = bytes / sizeof(wchar_t);
                buffer[units] = L'\0';
                if (type == REG_SZ) {
                    text = CString(buffer.data(), int(wcsnlen(buffer.data(), units)));
                    return S_OK;
                }
                if (ExpandEnvironmentText(buffer.data(), text)) return S_OK;
            }
        }
        text = defaultText;
        return S_FALSE;
    });
}

HRESULT CKRRegParser::ReadBSTR(const wchar_t* name, BSTR* value, const wchar_t* defaultText)
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    return ComBoundary([&] {
        CString text;
        RETURN_IF_FAILED(ReadString(name, text, defaultText));
        *value = text.AllocSysString();
        return S_OK;
    });
}

HRESULT CKRRegParser::ReadDouble(const wchar_t* name, double& value, double defaultValue)
{
    return ComBoundary([&] {
        CString text;
        const HRESULT hr = ReadString(name, text, L"");
        value = hr == S_OK ? wcstod(text, nullptr) : defaultValue;
        return hr;
    });
}

HRESULT CKRRegParser::ReadFloat(const wchar_t* name, float& value, float defaultValue)
{
    double read = 0.0;
    const HRESULT hr = ReadDouble(name, read, double(defaultValue));
    value = float(read);
    return hr;
}

HRESULT CKRRegParser::DeleteValue(const wchar_t* name)
{
    ValueKey target;
    RETURN_IF_FAILED(OpenValueKey(name, target));
    return FromRegistryError(RegDeleteValueW(target.key, target.valueName));
}

HRESULT CKRRegParser::ReadType(const wchar_t* name, DWORD& type)
{
    type = REG_NONE;
    ValueKey target;
    RETURN_IF_FAILED(OpenValueKey(name, target));
    const LONG error = RegQueryValueExW(target.key, target.valueName, nullptr, &type, nullptr, nullptr);
    if (error == ERROR_FILE_NOT_FOUND) return S_FALSE;
    return FromRegistryError(error);
}

namespace {

// A value's type and bytes as they are stored.
LONG ReadRawValue(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& bytes)
{
    DWORD size = 0;
    LONG error = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (error != ERROR_SUCCESS) return error;
    bytes.resize(size);
    error = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
    bytes.resize(size);
    return error;
}

} // namespace

HRESULT CKRRegParser::CopyValue(const wchar_t* name, const wchar_t* copyName)
{
    ValueKey target;
    RETURN_IF_FAILED(OpenValueKey(name, target));
    return ComBoundary([&] {
        DWORD type = REG_NONE;
        std::vector<BYTE> bytes;
        RETURN_IF_FAILED(FromRegistryError(ReadRawValue(target.key, target.valueName, type, bytes)));
        return WriteValue(copyName, type, bytes.data(), DWORD(bytes.size()));
    });
}

HRESULT CKRRegParser::FindCopy(const wchar_t* name, const wchar_t* prefix, CString& copyName)
{
    copyName.Empty();
    RETURN_HR_IF_NULL(E_POINTER, prefix);
    ValueKey target;
    RETURN_IF_FAILED(OpenValueKey(name, target));
    return ComBoundary([&] {
        DWORD type = REG_NONE;
        std::vector<BYTE> bytes;
        RETURN_IF_FAILED(FromRegistryError(ReadRawValue(target.key, target.valueName, type, bytes)));
        const size_t prefixLength = wcslen(prefix);
        std::vector<wchar_t> other(16384);  // the longest value name and its zero
        for (DWORD index = 0;; ++index) {
            DWORD length = DWORD(other.size());
            const LONG error =
                RegEnumValueW(target.key, index, other.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (error == ERROR_NO_MORE_ITEMS) return S_FALSE;
            RETURN_IF_FAILED(FromRegistryError(error));
            if (wcsncmp(other.data(), prefix, prefixLength) != 0) continue;
            DWORD otherType = REG_NONE;
            std::vector<BYTE> otherBytes;
            if (ReadRawValue(target.key, other.data(), otherType, otherBytes) == ERROR_SUCCESS &&
                otherType == type && otherBytes == bytes) {
                copyName = other.data();
                return S_OK;
            }
        }
    });
}

HRESULT CKRRegParser::CheckGeometryCall(const wchar_t* name) const
{
    RETURN_HR_IF(E_UNEXPECTED, !m_key);
    RETURN_HR_IF_NULL(E_POINTER, name);
    return S_OK;
}

HRESULT CKRRegParser::ReadMembers(const wchar_t* name, std::initializer_list<Member> members)
{
    RETURN_IF_FAILED(CheckGeometryCall(name));
    return ComBoundary([&] {
        for (const Member& member : members) {
            const HRESULT hr = ReadInt(CString(name) + member.suffix, *member.value, 0L);
            if (hr != S_OK) return hr;
        }
        return S_OK;
    });
}

HRESULT CKRRegParser::WriteMembers(const wchar_t* name, std::initializer_list<ConstMember> members)
{
    RETURN_IF_FAILED(CheckGeometryCall(name));
    return ComBoundary([&] {
        for (const ConstMember& member : members)
            RETURN_IF_FAILED(WriteInt(CString(name) + member.suffix, member.value));
        return S_OK;
    });
}

HRESULT CKRRegParser::ReadPoint(const wchar_t* name, POINT& point)
{
    return ReadMembers(name, {{L"X", &point.x}, {L"Y", &point.y}});
}

HRESULT CKRRegParser::WritePoint(const wchar_t* name, const POINT& point)
{
    return WriteMembers(name, {{L"X", point.x}, {L"Y", point.y}});
}

HRESULT CKRRegParser::ReadSize(const wchar_t* name, SIZE& size)
{
    return ReadMembers(name, {{L"CX", &size.cx}, {L"CY", &size.cy}});
}

HRESULT CKRRegParser::WriteSize(const wchar_t* name, const SIZE& size)
{
    return WriteMembers(name, {{L"CX", size.cx}, {L"CY", size.cy}});
}

HRESULT CKRRegParser::ReadRect(const wchar_t* name, RECT& rect)
{
    return ReadMembers(name,
                       {{L"Left", &rect.left}, {L"Top", &rect.top}, {L"Right", &rect.right}, {L"Bottom", &rect.bottom}});
}

HRESULT CKRRegParser::WriteRect(const wchar_t* name, const RECT& rect)
{
    return WriteMembers(name, {{L"Left", rect.left}, {L"Top", rect.top}, {L"Right", rect.right}, {L"Bottom", rect.bottom}});
}

HRESULT CKRRegParser::ReadWindowPlacement(const wchar_t* name, WINDOWPLACEMENT& placement)
{
    RETURN_IF_FAILED(CheckGeometryCall(name));
    return ComBoundary([&] {
        const CString prefix(name);
        // Flags and show command are unsigned members read through the 32-bit read.
        LONG flags = LONG(placement.flags);
        HRESULT hr = ReadMembers(name, {{L"Flags", &flags}});
        placement.flags = UINT(flags);
        if (hr != S_OK) return hr;
        hr = ReadRect(prefix + L"NormalPos", placement.rcNormalPosition);
        if (hr != S_OK) return hr;
        LONG showCommand = LONG(placement.showCmd);
        hr = ReadMembers(name, {{L"ShowCmd", &showCommand}});
        placement.showCmd = UINT(showCommand);
        if (hr != S_OK) return hr;
        hr = ReadPoint(prefix + L"MaxPos", placement.ptMaxPosition);
        if (hr != S_OK) return hr;
        return ReadPoint(prefix + L"MinPos", placement.ptMinPosition);
    });
}

HRESULT CKRRegParser::WriteWindowPlacement(const wchar_t* name, const WINDOWPLACEMENT& placement)
{
    RETURN_IF_FAILED(CheckGeometryCall(name));
    return ComBoundary([&] {
        const CString prefix(name);
        RETURN_IF_FAILED(WriteMembers(name, {{L"Flags", LONG(placement.flags)}}));
        RETURN_IF_FAILED(WriteRect(prefix + L"NormalPos", placement.rcNormalPosition));
        RETURN_IF_FAILED(WriteMembers(name, {{L"ShowCmd", LONG(placement.showCmd)}}));
        RETURN_IF_FAILED(WritePoint(prefix + L"MaxPos", placement.ptMaxPosition));
        return WritePoint(prefix + L"MinPos", placement.ptMinPosition);
    });
}
