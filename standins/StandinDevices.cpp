#include "standins/StandinDevices.h"

#include <strmif.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/StringHelpers.h"
#include "interfaces/DeckLinkDevices.h"
#include "interfaces/ElgatoCapture.h"
#include "platform/HResult.h"
#include "standins/DeviceFakes.h"
#include "standins/StandinRecord.h"
#include "standins/StandinRegistry.h"

namespace {

std::vector<CString> Pieces(const CString& text, wchar_t separator)
{
    std::vector<CString> pieces;
    if (!text.IsEmpty()) SplitToVector(pieces, text, separator);
    return pieces;
}

class CStandinDeckLink final : public CStandinObject, public IDeckLinkDeviceInfo {
public:
    CStandinDeckLink() : CStandinObject(L"CStandinDeckLink", L"decklink") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IDeckLinkDeviceInfo)) return GetInterface(static_cast<IDeckLinkDeviceInfo*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP GetDeviceInfo(BSTR displayName, LPWSTR* info) override
    {
        return ComBoundary([&] {
            m_record->JournalFormat(L"GetDeviceInfo(%s)", standin::Text(displayName));
            RETURN_HR_IF_NULL(E_POINTER, info);
            *info = nullptr;
            CString text;
            RETURN_HR_IF(E_FAIL, !m_record->Scripted(CString(L"info:") + standin::Text(displayName), text));
            const size_t bytes = (size_t(text.GetLength()) + 1) * sizeof(wchar_t);
            *info = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
            RETURN_HR_IF_NULL(E_OUTOFMEMORY, *info);
            std::memcpy(*info, text.GetString(), bytes);
            return S_OK;
        });
    }

    STDMETHODIMP GetPlayoutDevices(IUnknown** devices) override
    {
        return ComBoundary([&] {
            m_record->Journal(L"GetPlayoutDevices()");
            RETURN_HR_IF_NULL(E_POINTER, devices);
            CString list;
            m_record->Scripted(L"playout", list);
            std::vector<FakeDevice> scripted;
            for (const CString& entry : Pieces(list, L';')) {
                CString name, displayName;
                SplitAtChar(name, displayName, entry, L'|');
                scripted.push_back(FakeDevice::Named(name, displayName));
            }
            *devices = MakeFakeMonikers(scripted).Detach();
            return S_OK;
        });
    }
};

class CStandinFilter final : public CStandinObject,
                             public FakeFilterBase,
                             public IFileSourceFilter,
                             public IElgatoDeviceList,
                             public IElgatoCurrentDevice {
public:
    explicit CStandinFilter(const wchar_t* kind) : CStandinObject(L"CStandinFilter", kind), m_kind(kind) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IBaseFilter) || iid == __uuidof(IMediaFilter) || iid == IID_IPersist)
            return GetInterface(static_cast<IBaseFilter*>(this), object);
        if (m_kind == L"realsense" && iid == __uuidof(IFileSourceFilter))
            return GetInterface(static_cast<IFileSourceFilter*>(this), object);
        if (m_kind == L"elgato" && iid == __uuidof(IElgatoDeviceList))
            return GetInterface(static_cast<IElgatoDeviceList*>(this), object);
        if (m_kind == L"elgato" && iid == __uuidof(IElgatoCurrentDevice))
            return GetInterface(static_cast<IElgatoCurrentDevice*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    // IBaseFilter: the scripted pins.
    STDMETHODIMP EnumPins(IEnumPins** pins) override
    {
        return ComBoundary([&] {
            m_record->Journal(L"EnumPins()");
            CString directions = L"out";
            m_record->Scripted(L"pins", directions);
            std::vector<FakePin> scripted;
            for (const CString& direction : Pieces(directions, L',')) {
                FakePin pin;
                pin.direction = direction == L"in" ? PINDIR_INPUT : PINDIR_OUTPUT;
                scripted.push_back(pin);
            }
            return device_fakes::MakeFilter(scripted)->EnumPins(pins);
        });
    }

    // IFileSourceFilter: scripted paths load.
    STDMETHODIMP Load(LPCOLESTR path, const AM_MEDIA_TYPE*) override
    {
        return ComBoundary([&] {
            m_record->JournalFormat(L"Load(%s)", standin::Text(path));
            CString accepted;
            return m_record->Scripted(CString(L"load:") + standin::Text(path), accepted) ? S_OK : E_FAIL;
        });
    }
    STDMETHODIMP GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

    // IElgatoDeviceList
    STDMETHODIMP GetDeviceCount(ULONG* count) override
    {
        return ComBoundary([&] {
            m_record->Journal(L"GetDeviceCount()");
            CString text;
            RETURN_HR_IF(E_FAIL, !count || !m_record->Scripted(L"devices", text));
            *count = ParseULong(text);
            return S_OK;
        });
    }
    STDMETHODIMP GetDeviceInfo(ULONG index, BYTE* record) override
    {
        return ComBoundary([&] {
            m_record->JournalFormat(L"GetDeviceInfo(%u)", unsigned(index));
            RETURN_HR_IF_NULL(E_POINTER, record);
            return FillRecord(index, record);
        });
    }
    // IElgatoCurrentDevice
    STDMETHODIMP GetCurrentDevice(BYTE* record) override
    {
        return ComBoundary([&] {
            m_record->Journal(L"GetCurrentDevice()");
            CString text;
            RETURN_HR_IF(E_FAIL, !record || !m_record->Scripted(L"current", text));
            std::memset(record, 0, kElgatoDeviceRecordSize);
            const uint32_t current = ParseULong(text);
            std::memcpy(record + 568, &current, sizeof(current));
            return S_OK;
        });
    }

private:
    HRESULT FillRecord(ULONG index, BYTE* record) const
    {
        CString fill;
        if (m_record->Scripted(FormatString(L"fill:%u", unsigned(index)), fill) && !fill.IsEmpty()) {
            auto* chars = reinterpret_cast<wchar_t*>(record);
            for (size_t i = 0; i < kElgatoDeviceRecordSize / sizeof(wchar_t); ++i) chars[i] = fill[0];
            return S_OK;
        }
        CString text;
        RETURN_HR_IF(E_FAIL, !m_record->Scripted(FormatString(L"record:%u", unsigned(index)), text));
        const std::vector<CString> fields = Pieces(text, L'|');
        RETURN_HR_IF(E_FAIL, fields.size() != 7);
        std::memset(record, 0, kElgatoDeviceRecordSize);
        const size_t nameChars = std::min(size_t(fields[0].GetLength()), kElgatoDeviceRecordSize / sizeof(wchar_t));
        std::memcpy(record, fields[0].GetString(), nameChars * sizeof(wchar_t));
        const uint32_t kind = ParseULong(fields[1]);
        std::memcpy(record + 1028, &kind, sizeof(kind));
        for (size_t id = 0; id < 4; ++id) {
            const auto value = uint16_t(ParseULong(fields[2 + id], 16));
            std::memcpy(record + 1032 + 2 * id, &value, sizeof(value));
        }
        record[1041] = BYTE(ParseULong(fields[6]));
        return S_OK;
    }

    const CString m_kind;
};

} // namespace

namespace standin {

HRESULT CreateDeckLinkDevices(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_IF_FAILED(standin::CheckCreatable(L"decklink", outer));
    return CreateAndQuery<CStandinDeckLink>(iid, object);
}

HRESULT CreateDeviceFilter(const wchar_t* kind, IUnknown* outer, REFIID iid, void** object)
{
    RETURN_IF_FAILED(standin::CheckCreatable(kind, outer));
    return CreateAndQuery<CStandinFilter>(iid, object, kind);
}

} // namespace standin
