// The order the platform headers want: strmif before ks before devicetopology.
#include <strmif.h>
#include <ks.h>
#include <devicetopology.h>

#include "standins/StandinDeviceControls.h"

#include <amvideo.h>
#include <dvdmedia.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <vector>

#include "core/StringHelpers.h"
#include "interfaces/ElgatoCapture.h"
#include "interfaces/GraphNodes.h"
#include "platform/HResult.h"
#include "platform/Handles.h"
#include "platform/MediaType.h"
#include "standins/DeviceFakes.h"
#include "standins/FakeCom.h"
#include "standins/StandinRecord.h"

// Named, not anonymous: the members of Faces below are of these types.
namespace device_control_faces {

// What a driver answers for a property it does not have.
constexpr HRESULT kPropertyUnsupported = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

std::vector<CString> Split(const CString& text, wchar_t separator)
{
    std::vector<CString> pieces;
    if (!text.IsEmpty()) SplitToVector(pieces, text, separator);
    return pieces;
}

long Field(const std::vector<CString>& fields, size_t index)
{
    return index < fields.size() ? ParseLong(fields[index]) : 0;
}

// An interface of the node whose IUnknown is the node's.
template <class Interface> class CFace : public Interface {
public:
    explicit CFace(CStandinDeviceControls& owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return m_owner.Identity()->QueryInterface(iid, object); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_owner.Identity()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_owner.Identity()->Release(); }

protected:
    CString Script(const CString& key) const
    {
        CString value;
        m_owner.Record().Scripted(key, value);
        return value;
    }
    CStandinDeviceControls& m_owner;
};

// Camera control and picture values share their shape; 'kind' names the script keys.
template <class Interface> class CValueControl final : public CFace<Interface> {
public:
    CValueControl(CStandinDeviceControls& owner, const wchar_t* kind, const wchar_t* journalName)
        : CFace<Interface>(owner), m_kind(kind), m_journalName(journalName)
    {
    }
    STDMETHODIMP GetRange(long property, long* minimum, long* maximum, long* delta, long* defaultValue, long* caps) override
    {
        const std::vector<CString> fields = Split(this->Script(Key(L"-range", property)), L',');
        if (fields.size() < 5) return kPropertyUnsupported;
        *minimum = Field(fields, 0), *maximum = Field(fields, 1), *delta = Field(fields, 2);
        *defaultValue = Field(fields, 3), *caps = Field(fields, 4);
        return S_OK;
    }
    STDMETHODIMP Set(long property, long value, long flags) override
    {
        CStandinRecord& record = this->m_owner.Record();
        record.JournalFormat(L"%s.Set(%d, %d, %d)", m_journalName, int(property), int(value), int(flags));
        const CString block = this->Script(Key(L"-block", property));
        if (!block.IsEmpty()) {
            const HRESULT blocked = this->m_owner.Block(block);
            record.JournalFormat(L"%s.Set(%d) returned: %s", m_journalName, int(property),
                                 blocked == S_OK ? L"released" : block == L"read" ? L"aborted" : L"after its delay");
            if (blocked != S_OK) return blocked;
        }
        this->m_owner.m_state[Key(L"", property).Str()].Format(L"%d,%d", int(value), int(flags));
        return S_OK;
    }
    STDMETHODIMP Get(long property, long* value, long* flags) override
    {
        CString failure;
        failure.Format(L"%s.Get", m_journalName);
        RETURN_IF_FAILED(this->m_owner.Record().InjectedFailure(failure));
        const auto stored = this->m_owner.m_state.find(Key(L"", property).Str());
        const CString text = stored != this->m_owner.m_state.end() ? stored->second : this->Script(Key(L"", property));
        const std::vector<CString> fields = Split(text, L',');
        if (fields.empty()) return kPropertyUnsupported;
        *value = Field(fields, 0), *flags = Field(fields, 1);
        return S_OK;
    }

private:
    CString Key(const wchar_t* suffix, long property) const
    {
        CString key;
        key.Format(L"%s%s:%d", m_kind, suffix, int(property));
        return key;
    }
    const wchar_t* m_kind;
    const wchar_t* m_journalName;
};

class CCrossbar final : public CFace<IAMCrossbar> {
public:
    using CFace::CFace;
    STDMETHODIMP get_PinCounts(long* outputs, long* inputs) override
    {
        const std::vector<CString> counts = Split(Script(L"crossbar"), L',');
        *outputs = Field(counts, 0), *inputs = Field(counts, 1);
        return S_OK;
    }
    STDMETHODIMP CanRoute(long output, long input) override { return InRange(output, input) ? S_OK : S_FALSE; }
    STDMETHODIMP Route(long output, long input) override
    {
        m_owner.Record().JournalFormat(L"Route(%d, %d)", int(output), int(input));
        if (!InRange(output, input)) return E_INVALIDARG;
        m_owner.m_state[RouteKey(output).Str()].Format(L"%d", int(input));
        return S_OK;
    }
    STDMETHODIMP get_IsRoutedTo(long output, long* input) override
    {
        const auto found = m_owner.m_state.find(RouteKey(output).Str());
        *input = found == m_owner.m_state.end() ? -1 : ParseLong(found->second);
        return found == m_owner.m_state.end() ? S_FALSE : S_OK;
    }
    // Unless "crossbar-in" / "crossbar-out" list the pins, inputs are tuners numbered
    // from 1 by index, outputs are of type 0x1000, and each pin's related pin is the
    // one of the same index.
    STDMETHODIMP get_CrossbarPinInfo(BOOL isInput, long index, long* related, long* type) override
    {
        long outputs = 0, inputs = 0;
        get_PinCounts(&outputs, &inputs);
        if (index < 0 || index >= (isInput ? inputs : outputs)) return E_INVALIDARG;
        const std::vector<CString> pins = Split(Script(isInput ? L"crossbar-in" : L"crossbar-out"), L',');
        if (pins.empty()) {
            *related = index;
            *type = isInput ? 1 + index : 0x1000;
            return S_OK;
        }
        if (size_t(index) >= pins.size()) return E_INVALIDARG;
        CString kind, pair;
        SplitAtChar(kind, pair, pins[size_t(index)], L'/');
        *type = ParseLong(kind, 0);
        *related = pair.IsEmpty() ? -1 : ParseLong(pair);
        return S_OK;
    }

private:
    static CString RouteKey(long output)
    {
        CString key;
        key.Format(L"route:%d", int(output));
        return key;
    }
    bool InRange(long output, long input)
    {
        long outputs = 0, inputs = 0;
        get_PinCounts(&outputs, &inputs);
        return output >= 0 && output < outputs && input >= 0 && input < inputs;
    }
};

// The source's signal lock follows the crossbar of the same node: locked while one
// of its routes carries an input that "locked" lists.
class CVideoDecoder final : public CFace<IAMAnalogVideoDecoder> {
public:
    using CFace::CFace;
    STDMETHODIMP get_HorizontalLocked(LONG* locked) override
    {
        m_owner.Record().Journal(L"HorizontalLocked()");
        if (!locked) return E_POINTER;
        *locked = 0;
        for (const CString& input : Split(Script(L"locked"), L','))
            for (const auto& [key, routed] : m_owner.m_state)
                *locked |= key.rfind(L"route:", 0) == 0 && routed == input;
        return S_OK;
    }
    STDMETHODIMP get_AvailableTVFormats(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TVFormat(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_TVFormat(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_VCRHorizontalLocking(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_VCRHorizontalLocking(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumberOfLines(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OutputEnable(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputEnable(LONG*) override { return E_NOTIMPL; }
};

// A capture pin: its connection media type is "connection" ("video" or "audio",
// ",compressed" for temporal compression); not connected without one.
class CCapturePin final : public CFace<FakePinBase> {
public:
    using CFace::CFace;

private:
    // "connection-size": "cx,cy" gives the type a VIDEOINFOHEADER, "cx,cy,2" a
    // VIDEOINFOHEADER2, with that picture size.
    HRESULT AttachVideoFormat(AM_MEDIA_TYPE& type) const
    {
        const std::vector<CString> size = Split(Script(L"connection-size"), L',');
        if (size.size() < 2) return S_OK;
        const bool second = Field(size, 2) == 2;
        type.cbFormat = second ? kVideoInfo2Size : kVideoInfoSize;
        type.formattype = second ? kFormatVideoInfo2 : kFormatVideoInfo;
        type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(type.cbFormat));
        if (!type.pbFormat) return E_OUTOFMEMORY;
        ZeroMemory(type.pbFormat, type.cbFormat);
        BITMAPINFOHEADER& header = second ? reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader
                                          : reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
        header.biWidth = Field(size, 0);
        header.biHeight = Field(size, 1);
        return S_OK;
    }

public:
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override
    {
        m_owner.Record().Journal(L"ConnectionMediaType()");
        if (!type) return E_POINTER;
        CString major, compression;
        SplitAtChar(major, compression, Script(L"connection"), L',');
        if (major.IsEmpty()) return VFW_E_NOT_CONNECTED;
        ZeroMemory(type, sizeof(*type));
        type->majortype = major == L"audio" ? kMediaTypeAudio : kMediaTypeVideo;
        type->bTemporalCompression = compression == L"compressed";
        return AttachVideoFormat(*type);
    }
};

class CKsControl final : public CFace<IKsControl> {
public:
    using CFace::CFace;
    STDMETHODIMP KsProperty(PKSPROPERTY property, ULONG length, void* data, ULONG dataLength, ULONG* returned) override
    {
        if (!property || length < sizeof(KSP_NODE)) return E_INVALIDARG;
        const KSP_NODE& node = *reinterpret_cast<const KSP_NODE*>(property);
        CString set, key;
        FormatGuid(set, property->Set);
        key.Format(L"ks:%s:%u:%u", set, unsigned(property->Id), unsigned(node.NodeId));
        const ULONG flags = property->Flags & ~ULONG(KSPROPERTY_TYPE_TOPOLOGY);
        if (flags == KSPROPERTY_TYPE_SETSUPPORT) {
            m_owner.Record().JournalFormat(L"KsProperty(support, %s, %u, %u)", set, unsigned(property->Id),
                                           unsigned(node.NodeId));
            return IsUnit(node.NodeId) ? S_OK : HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
        }
        if (!data || dataLength < sizeof(LONG)) return E_INVALIDARG;
        LONG& value = *static_cast<LONG*>(data);
        if (returned) *returned = sizeof(LONG);
        if (flags == KSPROPERTY_TYPE_SET) {
            m_owner.Record().JournalFormat(L"KsProperty(set, %s, %u, %u, %d)", set, unsigned(property->Id),
                                           unsigned(node.NodeId), int(value));
            m_owner.m_state[key.Str()].Format(L"%d", int(value));
            return S_OK;
        }
        m_owner.Record().JournalFormat(L"KsProperty(get, %s, %u, %u)", set, unsigned(property->Id), unsigned(node.NodeId));
        const auto found = m_owner.m_state.find(key.Str());
        value = found == m_owner.m_state.end() ? 0 : ParseLong(found->second);
        return S_OK;
    }
    STDMETHODIMP KsMethod(PKSMETHOD, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP KsEvent(PKSEVENT, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }

private:
    bool IsUnit(ULONG index) const
    {
        const std::vector<CString> kinds = Split(Script(L"ksnodes"), L',');
        return index < kinds.size() && kinds[index] == L"unit";
    }
};

class CTopology final : public CFace<IKsTopologyInfo> {
public:
    using CFace::CFace;
    STDMETHODIMP get_NumNodes(DWORD* count) override
    {
        *count = DWORD(Split(Script(L"ksnodes"), L',').size());
        return S_OK;
    }
    STDMETHODIMP get_NodeType(DWORD index, GUID* type) override
    {
        const std::vector<CString> kinds = Split(Script(L"ksnodes"), L',');
        if (index >= kinds.size()) return E_INVALIDARG;
        *type = kinds[index] == L"unit" ? kKsNodeTypeDevSpecific : GUID_NULL;
        return S_OK;
    }
};

// A media type from a description "<kind>:w,h,frametime,{subtype}[,interlace[,size]]"
// (kind "video", "video2" for the second header, or "audio"); 'size' makes the
// format block that many bytes long.
HRESULT MakeMediaType(const CString& description, AM_MEDIA_TYPE** type)
{
    CString kind, rest;
    SplitAtChar(kind, rest, description, L':');
    const std::vector<CString> fields = Split(rest, L',');
    auto* media = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!media) return E_OUTOFMEMORY;
    ZeroMemory(media, sizeof(*media));
    const bool audio = kind == L"audio", second = kind == L"video2";
    media->majortype = audio ? kMediaTypeAudio : kMediaTypeVideo;
    media->formattype = audio ? kFormatWaveFormatEx : second ? kFormatVideoInfo2 : kFormatVideoInfo;
    const ULONG full = audio ? sizeof(WAVEFORMATEX) : second ? sizeof(VIDEOINFOHEADER2) : sizeof(VIDEOINFOHEADER);
    media->cbFormat = fields.size() > 5 ? ULONG(Field(fields, 5)) : full;
    const ULONG allocated = std::max(media->cbFormat, full);
    media->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(allocated));
    if (!media->pbFormat) {
        CoTaskMemFree(media);
        return E_OUTOFMEMORY;
    }
    ZeroMemory(media->pbFormat, allocated);
    if (!audio) {
        if (fields.size() > 3) CLSIDFromString(fields[3], &media->subtype);
        BITMAPINFOHEADER& header = second ? reinterpret_cast<VIDEOINFOHEADER2*>(media->pbFormat)->bmiHeader
                                          : reinterpret_cast<VIDEOINFOHEADER*>(media->pbFormat)->bmiHeader;
        REFERENCE_TIME& frameTime = second ? reinterpret_cast<VIDEOINFOHEADER2*>(media->pbFormat)->AvgTimePerFrame
                                           : reinterpret_cast<VIDEOINFOHEADER*>(media->pbFormat)->AvgTimePerFrame;
        header.biWidth = Field(fields, 0);
        header.biHeight = Field(fields, 1);
        frameTime = fields.size() > 2 ? ParseInt64(fields[2]) : 0;
        if (second) reinterpret_cast<VIDEOINFOHEADER2*>(media->pbFormat)->dwInterlaceFlags = DWORD(Field(fields, 4));
        // Past a short block's end the reader must not look: fill it with a marker.
        if (media->cbFormat < allocated) memset(media->pbFormat + media->cbFormat, 0x7F, allocated - media->cbFormat);
    }
    *type = media;
    return S_OK;
}

class CStreamConfig final : public CFace<IAMStreamConfig> {
public:
    using CFace::CFace;
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    // "format": the current format's description (see MakeMediaType).
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** type) override
    {
        m_owner.Record().Journal(L"GetFormat()");
        RETURN_HR_IF_NULL(E_POINTER, type);
        const CString format = Script(L"format");
        RETURN_HR_IF(HRESULT(0x80040209), format.IsEmpty());  // not connected
        return MakeMediaType(format, type);
    }
    STDMETHODIMP GetNumberOfCapabilities(int* count, int* size) override
    {
        *count = int(Split(Script(L"caps"), L';').size());
        *size = int(sizeof(VIDEO_STREAM_CONFIG_CAPS));
        return S_OK;
    }
    STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        const std::vector<CString> entries = Split(Script(L"caps"), L';');
        if (index < 0 || size_t(index) >= entries.size() || !type || !caps) return E_INVALIDARG;
        RETURN_IF_FAILED(MakeMediaType(entries[size_t(index)], type));
        ZeroMemory(caps, sizeof(VIDEO_STREAM_CONFIG_CAPS));
        return S_OK;
    }
};

// The filter's saved state: Save writes the scripted "persist" text (UTF-16) into
// the stream; "hr:PersistSave" makes it fail.
class CPersistStream final : public CFace<IPersistStream> {
public:
    using CFace::CFace;
    STDMETHODIMP GetClassID(CLSID* clsid) override
    {
        RETURN_HR_IF_NULL(E_POINTER, clsid);
        *clsid = GUID_NULL;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(IStream*) override
    {
        m_owner.Record().Journal(L"PersistLoad()");
        return S_OK;
    }
    STDMETHODIMP Save(IStream* stream, BOOL) override
    {
        m_owner.Record().Journal(L"PersistSave()");
        RETURN_HR_IF_NULL(E_POINTER, stream);
        RETURN_IF_FAILED(m_owner.Record().InjectedFailure(L"PersistSave"));
        const CString state = Script(L"persist");
        return stream->Write(static_cast<const wchar_t*>(state), ULONG(state.GetLength() * sizeof(wchar_t)), nullptr);
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override
    {
        RETURN_HR_IF_NULL(E_POINTER, size);
        size->QuadPart = ULONGLONG(Script(L"persist").GetLength() * sizeof(wchar_t));
        return S_OK;
    }
};

class CLiveSourceExtension final : public CFace<ILiveSourceExtension> {
public:
    using CFace::CFace;
    STDMETHODIMP SetValue(LONG value) override
    {
        m_owner.Record().JournalFormat(L"LiveSourceExt.SetValue(%d)", int(value));
        return S_OK;
    }
};

// An audio renderer's statistics: "stat:<n>" answers "first,second" (unscripted: E_FAIL).
class CRendererStats final : public CFace<IAMAudioRendererStats> {
public:
    using CFace::CFace;
    STDMETHODIMP GetStatParam(DWORD param, DWORD* first, DWORD* second) override
    {
        m_owner.Record().JournalFormat(L"GetStatParam(%u)", unsigned(param));
        if (!first || !second) return E_POINTER;
        const std::vector<CString> values = Split(Script(FormatString(L"stat:%u", unsigned(param))), L',');
        if (values.empty()) return E_FAIL;
        *first = DWORD(Field(values, 0));
        *second = DWORD(Field(values, 1));
        return S_OK;
    }
};

// Only its presence matters.
class CStudioRangeRenderer final : public CFace<IStudioRangeRenderer> {
public:
    using CFace::CFace;
};

class CCardHandle final : public CFace<ICaptureCardHandle> {
public:
    using CFace::CFace;
    STDMETHODIMP GetDeviceBlock(BYTE* block, ULONG size) override
    {
        if (!block || size < kCaptureCardDeviceOffset + 4) return E_INVALIDARG;
        const uint32_t device = uint32_t(ParseULong(Script(L"device")));
        memcpy(block + kCaptureCardDeviceOffset, &device, sizeof(device));
        return S_OK;
    }
};

class CCardInfo final : public CFace<ICaptureCardInfo> {
public:
    using CFace::CFace;
    STDMETHODIMP GetDeviceInfo(ULONG device, BYTE* info, ULONG size) override
    {
        m_owner.Record().JournalFormat(L"GetDeviceInfo(%u)", unsigned(device));
        if (!info || size < kCaptureCardInfoSize) return E_INVALIDARG;
        const std::vector<CString> fields = Split(Script(L"devinfo"), L'|');
        if (fields.size() < 9) return E_FAIL;
        wcsncpy(reinterpret_cast<wchar_t*>(info + 512), fields[0], 255);
        const uint32_t type = uint32_t(Field(fields, 1)), bus = uint32_t(Field(fields, 2));
        memcpy(info + 1024, &type, 4);
        memcpy(info + 1028, &bus, 4);
        for (int i = 0; i < 4; ++i) {
            const uint16_t id = uint16_t(Field(fields, size_t(3 + i)));
            memcpy(info + 1032 + 2 * i, &id, 2);
        }
        info[1040] = BYTE(Field(fields, 7));
        info[1041] = BYTE(Field(fields, 8));
        return S_OK;
    }
};

class CCardDelay final : public CFace<ICaptureCardDelay> {
public:
    using CFace::CFace;
    STDMETHODIMP GetActualDelay(BOOL compressed, LONG* delay) override
    {
        m_owner.Record().JournalFormat(L"GetActualDelay(%d)", int(compressed));
        if (!delay) return E_POINTER;
        *delay = ParseLong(Script(L"delay"));
        return S_OK;
    }
};

// A property set: the HD PVR encoder's commands (when the node scripts "encoder")
// and other vendor sets, whose writes are journalled and whose reads are scripted.
class CPropertySet final : public CFace<IKsPropertySet> {
public:
    using CFace::CFace;
    STDMETHODIMP Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength) override
    {
        if (set == kEncoderSet && !Script(L"encoder").IsEmpty()) return EncoderSet(instance, instanceLength, data, dataLength);
        CString line;
        FormatGuid(line, set);
        line.Format(L"KsSet(%s, %u, %u, %u:", CString(line).GetString(), unsigned(id), unsigned(instanceLength),
                    unsigned(dataLength));
        for (DWORD offset = 0; data && offset + 4 <= dataLength; offset += 4)
            line.AppendFormat(L" %u", Word(static_cast<const BYTE*>(data), offset));
        m_owner.Record().Journal(line + L")");
        return S_OK;
    }
    STDMETHODIMP Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength,
                     DWORD* returned) override
    {
        if (set == kEncoderSet && !Script(L"encoder").IsEmpty())
            return EncoderGet(instance, instanceLength, static_cast<BYTE*>(data), dataLength);
        CString name, key;
        FormatGuid(name, set);
        key.Format(L"ksget:%s:%u", name, unsigned(id));
        const CString words = Script(key);
        if (words.IsEmpty() || !data) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        ZeroMemory(data, dataLength);
        PutWords(static_cast<BYTE*>(data), dataLength, 0, words);
        if (returned) *returned = dataLength;
        return S_OK;
    }
    STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }

private:
    static constexpr GUID kEncoderSet = corvix_uuid::Parse("99100000-A330-11E1-A380-991068640000");
    static constexpr uint32_t kConfigMode = 0x38384001, kTable = 0x38382008;

    static uint32_t Word(const BYTE* block, ULONG offset)
    {
        uint32_t value = 0;
        memcpy(&value, block + offset, 4);
        return value;
    }
    // Space-separated words from 'offset' on.
    static void PutWords(BYTE* block, ULONG size, ULONG offset, const CString& words)
    {
        for (const CString& word : Split(words, L' ')) {
            if (offset + 4 > size) break;
            const uint32_t value = uint32_t(ParseInt64(word));
            memcpy(block + offset, &value, 4);
            offset += 4;
        }
    }
    // Reads and writes of one command meet under its code (and, for the table,
    // its sub-index and the word at +28).
    static CString StateKey(uint32_t code, const BYTE* block)
    {
        CString key;
        if (code == kTable) key.Format(L"enc:0x%08X:%u:%u", code, Word(block, 24), Word(block, 28));
        else key.Format(L"enc:0x%08X", code);
        return key;
    }
    HRESULT EncoderSet(void* instance, DWORD instanceLength, void* data, DWORD dataLength)
    {
        if (!instance || instanceLength < 8 || !data || dataLength < 25) return E_INVALIDARG;
        const BYTE* block = static_cast<const BYTE*>(data);
        const uint32_t code = Word(static_cast<const BYTE*>(instance), 0);
        CString line;
        if (code == 0x38381001 || code == 0x38381002) {
            line.Format(L"EncoderSet(0x%08X, %u: \"%s\"%s)", code, unsigned(dataLength),
                        FromUtf8(reinterpret_cast<const char*>(block + 24)), block[dataLength - 1] ? L" unterminated" : L"");
        } else {
            line.Format(L"EncoderSet(0x%08X, %u:", code, unsigned(dataLength));
            for (ULONG offset = 24; offset + 4 <= dataLength && offset <= 56; offset += 4)
                line.AppendFormat(L" %u", Word(block, offset));
            line += L")";
        }
        m_owner.Record().Journal(line);
        CString failure;
        failure.Format(L"EncoderSet:0x%08X", code);
        RETURN_IF_FAILED(m_owner.Record().InjectedFailure(failure));
        if (code == kConfigMode && Word(block, 24) == 1 && Script(L"encoder") == L"refuse") return E_FAIL;
        if (code == kConfigMode) {
            m_owner.m_state[L"enc:target"].Format(L"%u", Word(block, 24));
            m_owner.m_state[L"enc:reads"] = L"0";
        }
        CString words;
        for (ULONG offset = 24; offset + 4 <= dataLength && offset <= 56; offset += 4) words.AppendFormat(L"%u ", Word(block, offset));
        m_owner.m_state[StateKey(code, block).Str()] = words;
        return S_OK;
    }
    HRESULT EncoderGet(void* instance, DWORD instanceLength, BYTE* block, DWORD dataLength)
    {
        if (!instance || instanceLength < 8 || !block || dataLength < 28) return E_INVALIDARG;
        const uint32_t code = Word(static_cast<const BYTE*>(instance), 0);
        m_owner.Record().JournalFormat(L"EncoderGet(0x%08X, %u)", code, unsigned(dataLength));
        RETURN_IF_FAILED(m_owner.Record().InjectedFailure(L"EncoderGet"));
        if (code == kConfigMode) {
            // The mode follows the last request once "modeafter" reads (default 1) asked.
            const long reads = ParseLong(m_owner.m_state[L"enc:reads"]) + 1;
            m_owner.m_state[L"enc:reads"].Format(L"%d", int(reads));
            const long after = Script(L"modeafter").IsEmpty() ? 1 : ParseLong(Script(L"modeafter"));
            const uint32_t target = uint32_t(ParseLong(m_owner.m_state[L"enc:target"]));
            const uint32_t mode = reads >= after ? target : !target;
            memset(block + 12, 0, 4);
            memcpy(block + 24, &mode, 4);
            return S_OK;
        }
        const CString key = StateKey(code, block);
        const auto stored = m_owner.m_state.find(key.Str());
        PutWords(block, dataLength, 24, stored != m_owner.m_state.end() ? stored->second : Script(key));
        return S_OK;
    }
};

// The Elgato capture filter's device and settings interfaces: the settings record
// is kept, and every write journalled with its two fields.
class CElgatoDevice final : public CFace<IElgatoDevice> {
public:
    using CFace::CFace;
};

class CElgatoSettings final : public CFace<IElgatoDeviceSettings> {
public:
    using CFace::CFace;
    STDMETHODIMP GetSettings(BYTE* record) override
    {
        m_owner.Record().Journal(L"GetSettings()");
        if (!record) return E_POINTER;
        memcpy(record, m_record, sizeof(m_record));
        return S_OK;
    }
    STDMETHODIMP SetSettings(const BYTE* record) override
    {
        if (!record) return E_POINTER;
        memcpy(m_record, record, sizeof(m_record));
        uint32_t value = 0, flag = 0;
        memcpy(&value, record + 520, 4);
        memcpy(&flag, record + 556, 4);
        m_owner.Record().JournalFormat(L"SetSettings(%u, %u)", value, flag);
        return S_OK;
    }

private:
    BYTE m_record[kElgatoSettingsRecordSize]{};
};

} // namespace device_control_faces

struct CStandinDeviceControls::Faces {
    explicit Faces(CStandinDeviceControls& owner)
        : camera(owner, L"camera", L"CameraControl"), procamp(owner, L"procamp", L"VideoProcAmp"), crossbar(owner),
          ks(owner), topology(owner), streamConfig(owner), cardHandle(owner), cardInfo(owner), cardDelay(owner),
          propertySet(owner), elgato(owner), elgatoSettings(owner), decoder(owner), pin(owner), persist(owner),
          liveExtension(owner), studioRange(owner), rendererStats(owner)
    {
    }
    device_control_faces::CValueControl<IAMCameraControl> camera;
    device_control_faces::CValueControl<IAMVideoProcAmp> procamp;
    device_control_faces::CCrossbar crossbar;
    device_control_faces::CKsControl ks;
    device_control_faces::CTopology topology;
    device_control_faces::CStreamConfig streamConfig;
    device_control_faces::CCardHandle cardHandle;
    device_control_faces::CCardInfo cardInfo;
    device_control_faces::CCardDelay cardDelay;
    device_control_faces::CPropertySet propertySet;
    device_control_faces::CElgatoDevice elgato;
    device_control_faces::CElgatoSettings elgatoSettings;
    device_control_faces::CVideoDecoder decoder;
    device_control_faces::CCapturePin pin;
    device_control_faces::CPersistStream persist;
    device_control_faces::CLiveSourceExtension liveExtension;
    device_control_faces::CStudioRangeRenderer studioRange;
    device_control_faces::CRendererStats rendererStats;
};

CStandinDeviceControls::CStandinDeviceControls(IUnknown* identity, CStandinRecord& record)
    : m_identity(identity), m_record(record), m_faces(std::make_unique<Faces>(*this))
{
}

CStandinDeviceControls::~CStandinDeviceControls() = default;

HRESULT CStandinDeviceControls::Query(REFIID iid, const CString& offers, void** object)
{
    const auto hand = [&](const wchar_t* name, IUnknown* face) {
        return device_fakes::HandOfferedFace(offers, name, face, object);
    };
    Faces& f = *m_faces;
    if (iid == __uuidof(IAMCameraControl)) return hand(L"IAMCameraControl", &f.camera);
    if (iid == __uuidof(IAMVideoProcAmp)) return hand(L"IAMVideoProcAmp", &f.procamp);
    if (iid == __uuidof(IAMCrossbar)) return hand(L"IAMCrossbar", &f.crossbar);
    if (iid == __uuidof(IKsControl)) return hand(L"IKsControl", &f.ks);
    if (iid == __uuidof(IKsTopologyInfo)) return hand(L"IKsTopologyInfo", &f.topology);
    if (iid == __uuidof(IAMStreamConfig)) return hand(L"IAMStreamConfig", &f.streamConfig);
    if (iid == __uuidof(ICaptureCardHandle)) return hand(L"ICaptureCardHandle", &f.cardHandle);
    if (iid == __uuidof(ICaptureCardInfo)) return hand(L"ICaptureCardInfo", &f.cardInfo);
    if (iid == __uuidof(ICaptureCardDelay)) return hand(L"ICaptureCardDelay", &f.cardDelay);
    if (iid == __uuidof(IKsPropertySet)) return hand(L"IKsPropertySet", &f.propertySet);
    if (iid == __uuidof(IElgatoDevice)) return hand(L"IElgatoDevice", &f.elgato);
    if (iid == __uuidof(IElgatoDeviceSettings)) return hand(L"IElgatoDeviceSettings", &f.elgatoSettings);
    if (iid == __uuidof(IAMAnalogVideoDecoder)) return hand(L"IAMAnalogVideoDecoder", &f.decoder);
    if (iid == __uuidof(IPin)) return hand(L"IPin", &f.pin);
    if (iid == __uuidof(IPersistStream)) return hand(L"IPersistStream", &f.persist);
    if (iid == __uuidof(ILiveSourceExtension)) return hand(L"ILiveSourceExtension", &f.liveExtension);
    if (iid == __uuidof(IStudioRangeRenderer)) return hand(L"IStudioRangeRenderer", &f.studioRange);
    if (iid == __uuidof(IAMAudioRendererStats)) return hand(L"IAMAudioRendererStats", &f.rendererStats);
    return E_NOINTERFACE;
}

HRESULT CStandinDeviceControls::Block(const CString& mode)
{
    if (mode != L"read") {
        // Deaf to the cancel: the call comes back after its delay, at most 5 s.
        Sleep(std::min(DWORD(ParseULong(mode)), DWORD(5000)));
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
    HANDLE reader = nullptr;
    {
        ScopedLock lock(m_pipeLock);
        if (!m_pipeReader) {
            HANDLE read = nullptr, write = nullptr;
            if (!CreatePipe(&read, &write, nullptr, 0)) return HResultFromLastError();
            m_pipeReader.Reset(read);
            m_pipeWriter.Reset(write);
        }
        reader = m_pipeReader.Get();
    }
    // Ends only when the caller cancels this thread's synchronous I/O, or a test unblocks it.
    char byte = 0;
    DWORD read = 0;
    if (ReadFile(reader, &byte, 1, &read, nullptr)) return S_OK;
    return HResultFromLastError();
}

void CStandinDeviceControls::Unblock()
{
    ScopedLock lock(m_pipeLock);
    const char byte = 1;
    DWORD written = 0;
    if (m_pipeWriter) WriteFile(m_pipeWriter.Get(), &byte, 1, &written, nullptr);
}
