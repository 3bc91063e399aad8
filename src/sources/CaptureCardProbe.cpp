#include "sources/CaptureCardProbe.h"

#include <strmif.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/AMThread2.h"
#include "core/StringHelpers.h"
#include "interfaces/ElgatoCapture.h"
#include "platform/ComPtr.h"
#include "sources/FilterPins.h"

namespace {

constexpr size_t kKindOffset = 1028;
constexpr size_t kFlagByteOffset = 1041;
constexpr size_t kCurrentIndexOffset = 568;
constexpr size_t kNameChars = kElgatoDeviceRecordSize / sizeof(wchar_t);

struct DeviceIds {
    size_t offset;  // of the two 16-bit ids
    uint16_t vendor;
    uint16_t product;
};
constexpr DeviceIds kNamedDeviceIds = {1032, 0x12AB, 0x0380};
constexpr DeviceIds kCurrentDeviceIds = {1036, 0x1CFA, 0x0003};

using Record = std::vector<BYTE>;

template <class T> T ReadField(const Record& record, size_t offset)
{
    T value;
    std::memcpy(&value, record.data() + offset, sizeof(T));
    return value;
}

// A device whose stream the studio must not take as a transport stream.
bool RulesOutStream(const Record& record, const DeviceIds& ids)
{
    const bool kindMatches = ReadField<uint32_t>(record, kKindOffset) == 1 &&
                             ReadField<uint16_t>(record, ids.offset) == ids.vendor &&
                             ReadField<uint16_t>(record, ids.offset + 2) == ids.product;
    return kindMatches || record[kFlagByteOffset] == 0;
}

// The record's name equals the text. The driver need not terminate the name, so
// it is read no further than the record's end.
bool NameEquals(const Record& record, const CString& name)
{
    wchar_t chars[kNameChars];
    std::memcpy(chars, record.data(), sizeof(chars));
    size_t length = 0;
    while (length < kNameChars && chars[length]) ++length;
    return size_t(name.GetLength()) == length && std::wmemcmp(chars, name.GetString(), length) == 0;
}

class CCaptureCardProbe final : public CAMThread2 {
public:
    explicit CCaptureCardProbe(const CString& item) : CAMThread2(TRUE, COINIT_MULTITHREADED), m_item(item) {}
    ~CCaptureCardProbe() override { Close(0); }

    DWORD ThreadProc() override
    {
        m_result = Probe();
        return 0;
    }
    int Result() const { return m_result; }

private:
    void Disable()
    {
        m_result = 0;
        OutputDebugStringW(L"Elgato - disabling ts\n");
    }

    int Probe()
    {
        ComPtr<IBaseFilter> filter;
        if (FAILED(filter.CreateInstance(CLSID_ElgatoCaptureFilter))) return 0;
        int inputs = 0;
        int outputs = 0;
        CountFilterPins(filter, &inputs, &outputs);
        if (outputs <= 2) return 0;
        m_result = 1;

        std::vector<CString> parts;
        SplitToVector(parts, m_item, L':');
        ComPtr<IElgatoDeviceList> devices;
        ComPtr<IElgatoCurrentDevice> current;
        filter.As(devices);
        filter.As(current);
        Record record(kElgatoDeviceRecordSize);
        if (parts.size() >= 3 && !parts[2].IsEmpty()) {
            ULONG count = 0;
            if (devices && SUCCEEDED(devices->GetDeviceCount(&count))) {
                for (ULONG index = 0; index < count; ++index) {
                    std::fill(record.begin(), record.end(), BYTE(0));
                    if (SUCCEEDED(devices->GetDeviceInfo(index, record.data())) && NameEquals(record, parts[2]) &&
                        RulesOutStream(record, kNamedDeviceIds))
                        Disable();
                }
            }
        } else if (devices && current && SUCCEEDED(current->GetCurrentDevice(record.data()))) {
            const uint32_t index = ReadField<uint32_t>(record, kCurrentIndexOffset);
            std::fill(record.begin(), record.end(), BYTE(0));
            if (SUCCEEDED(devices->GetDeviceInfo(index, record.data())) && RulesOutStream(record, kCurrentDeviceIds))
                Disable();
        }
        return m_result;
    }

    const CString m_item;
    int m_result = 0;
};

} // namespace

int RunCaptureCardProbe(const CString& item)
{
    CCaptureCardProbe probe(item);
    if (!probe.Create()) return 0;
    probe.Close(0);  // waits for the worker; its result is read only after it ended
    return probe.Result();
}
