// Typed settings values under one registry key. A value name may carry a sub-key
// path before its last backslash; that sub-key is created when missing, by reads
// too. Reads give the caller's default with S_FALSE for a missing, wrongly typed
// or wrongly sized value.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "platform/Handles.h"
#include "platform/String.h"

class CKRRegParser {
public:
    CKRRegParser() = default;
    // Creates or opens 'subKey'; 'result' receives S_OK, E_FAIL when no key came
    // back, or the registry error.
    CKRRegParser(HKEY root, const wchar_t* subKey, HRESULT* result = nullptr, REGSAM access = KEY_ALL_ACCESS);
    CKRRegParser(const CKRRegParser&) = delete;
    CKRRegParser& operator=(const CKRRegParser&) = delete;

    // E_UNEXPECTED when the parser holds a key already.
    HRESULT CreateKey(HKEY root, const wchar_t* subKey, REGSAM access = KEY_ALL_ACCESS);

    // Geometry is stored as one REG_DWORD per member, named after 'name' with a suffix:
    // X Y, CX CY, Left Top Right Bottom; a window placement as Flags, NormalPos
    // (a rectangle), ShowCmd, MaxPos and MinPos (points), without its length.
    virtual HRESULT WriteWindowPlacement(const wchar_t* name, const WINDOWPLACEMENT& placement);
    virtual HRESULT WriteSize(const wchar_t* name, const SIZE& size);
    virtual HRESULT WritePoint(const wchar_t* name, const POINT& point);
    virtual HRESULT WriteRect(const wchar_t* name, const RECT& rect);
    // Floating-point values are stored as REG_SZ text "%.9e".
    virtual HRESULT WriteDouble(const wchar_t* name, double value);
    virtual HRESULT WriteFloat(const wchar_t* name, float value);
    virtual HRESULT WriteInt64(const wchar_t* name, INT64 value);
    virtual HRESULT WriteUInt64(const wchar_t* name, UINT64 value);
    virtual HRESULT WriteInt(const wchar_t* name, int value);
    virtual HRESULT WriteInt(const wchar_t* name, long value);
    virtual HRESULT WriteDWORD(const wchar_t* name, DWORD value);
    virtual HRESULT WriteString(const wchar_t* name, const wchar_t* text);

    // Geometry reads stop at the first member that is not read with S_OK and return
    // its result: earlier members are filled, that one is 0, later ones unchanged.
    virtual HRESULT ReadWindowPlacement(const wchar_t* name, WINDOWPLACEMENT& placement);
    virtual HRESULT ReadSize(const wchar_t* name, SIZE& size);
    virtual HRESULT ReadPoint(const wchar_t* name, POINT& point);
    virtual HRESULT ReadRect(const wchar_t* name, RECT& rect);
    // A stored text that does not begin with a number reads as 0 with S_OK.
    virtual HRESULT ReadDouble(const wchar_t* name, double& value, double defaultValue);
    virtual HRESULT ReadFloat(const wchar_t* name, float& value, float defaultValue);
    virtual HRESULT ReadInt64(const wchar_t* name, INT64& value, INT64 defaultValue);
    virtual HRESULT ReadUInt64(const wchar_t* name, UINT64& value, UINT64 defaultValue);
    virtual HRESULT ReadInt(const wchar_t* name, int& value, int defaultValue);
    virtual HRESULT ReadInt(const wchar_t* name, long& value, long defaultValue);
    virtual HRESULT ReadDWORD(const wchar_t* name, DWORD& value, DWORD defaultValue);
    // S_OK with the text or the default whenever ReadString did not fail.
    virtual HRESULT ReadBSTR(const wchar_t* name, BSTR* value, const wchar_t* defaultText);
    // REG_SZ, or REG_EXPAND_SZ with the environment variables expanded; the text ends
    // at its first zero. A null default gives an empty text.
    virtual HRESULT ReadString(const wchar_t* name, CString& text, const wchar_t* defaultText);
    virtual HRESULT DeleteValue(const wchar_t* name);
    // The stored type of a value: S_OK with it, S_FALSE with REG_NONE when there is no such value.
    HRESULT ReadType(const wchar_t* name, DWORD& type);
    // Stores a copy of a value, its type and bytes as they are, under 'copyName'.
    HRESULT CopyValue(const wchar_t* name, const wchar_t* copyName);
    // The name of a value beside 'name' whose name begins with 'prefix' and which
    // holds the same type and bytes: S_OK with it, S_FALSE (empty) when none does.
    HRESULT FindCopy(const wchar_t* name, const wchar_t* prefix, CString& copyName);

    // Flushes the key to storage, then closes it.
    virtual ~CKRRegParser();

private:
    // The key that holds one named value: the parser's own, or a sub-key opened for it.
    struct ValueKey {
        HKEY key = nullptr;
        const wchar_t* valueName = nullptr;
        UniqueRegKey subKey;
    };
    struct Member {
        const wchar_t* suffix;
        LONG* value;
    };
    struct ConstMember {
        const wchar_t* suffix;
        LONG value;
    };

    HRESULT OpenValueKey(const wchar_t* name, ValueKey& target);
    HRESULT WriteValue(const wchar_t* name, DWORD type, const void* data, DWORD size);
    template <class T> HRESULT ReadNumber(const wchar_t* name, DWORD type, T& value, T defaultValue);
    HRESULT ReadMembers(const wchar_t* name, std::initializer_list<Member> members);
    HRESULT WriteMembers(const wchar_t* name, std::initializer_list<ConstMember> members);
    HRESULT CheckGeometryCall(const wchar_t* name) const;

    UniqueRegKey m_key;
};
