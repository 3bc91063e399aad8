#include "standins/StandinGraphBuilder.h"
#include "standins/StandinVideoGrab.h"

#include <strmif.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "core/KRXMLParser.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/OutputFilters.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"
#include "standins/DeviceFakes.h"
#include "standins/StandinDeviceControls.h"
#include "standins/StandinGraphClock.h"
#include "standins/StandinMixControls.h"
#include "standins/StandinRecord.h"
#include "standins/StandinRegistry.h"

namespace {

// The engine's answer for a node name its graph does not hold.
constexpr HRESULT kNoSuchNode = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// A source stream's pin: only its connection media type is known.
class CStandinPin final : public CUnknown, public FakePinBase {
public:
    explicit CStandinPin(const GUID& subtype) : CUnknown(L"CStandinPin", nullptr), m_subtype(subtype) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IPin)) return GetInterface(static_cast<IPin*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override
    {
        RETURN_HR_IF_NULL(E_POINTER, type);
        ZeroMemory(type, sizeof(*type));
        type->majortype = kMediaTypeVideo;
        type->subtype = m_subtype;
        type->bFixedSizeSamples = TRUE;
        return S_OK;
    }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override
    {
        RETURN_HR_IF_NULL(E_POINTER, direction);
        *direction = PINDIR_OUTPUT;
        return S_OK;
    }

private:
    const GUID m_subtype;
};

// An input of a writer node: its connection's major type; an audio input takes
// a track name, journalled in the node's record.
class CStandinWriterPin final : public CUnknown, public FakePinBase, public IWriterTrackName {
public:
    CStandinWriterPin(const GUID& major, CStandinRecord* record)
        : CUnknown(L"CStandinWriterPin", nullptr), m_major(major), m_record(record)
    {
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IPin)) return GetInterface(static_cast<IPin*>(this), object);
        if (iid == __uuidof(IWriterTrackName) && m_major == kMediaTypeAudio)
            return GetInterface(static_cast<IWriterTrackName*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override
    {
        RETURN_HR_IF_NULL(E_POINTER, type);
        ZeroMemory(type, sizeof(*type));
        type->majortype = m_major;
        return S_OK;
    }
    STDMETHODIMP SetTrackName(BSTR name) override
    {
        m_record->JournalFormat(L"SetTrackName(%s)", standin::Text(name));
        return S_OK;
    }

private:
    const GUID m_major;
    const ComPtr<CStandinRecord> m_record;
};

// The filter graph a writer node sits in: an identity ("filtergraph") that the
// extra audio-track graphs of a recording join.
class CStandinFilterGraph final : public CStandinObject, public IFilterGraph {
public:
    CStandinFilterGraph() : CStandinObject(L"CStandinFilterGraph", L"filtergraph") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IFilterGraph)) return GetInterface(static_cast<IFilterGraph*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP Reconnect(IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect(IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP SetDefaultSyncSource() override { return E_NOTIMPL; }
};

// Journals a flag-word operation and applies it to 'word'; TestFlagBits answers
// from the word. 'prefix' tells a pin's calls from its node's.
HRESULT FlagOperation(CStandinRecord& record, const wchar_t* prefix, const wchar_t* operation, ULONGLONG& word,
                      ULONGLONG value)
{
    record.JournalFormat(L"%s%s(0x%I64X)", prefix, operation, value);
    RETURN_IF_FAILED(record.InjectedFailure(operation));
    const CString name(operation);
    if (name == L"SetFlags") word = value;
    if (name == L"SetFlagBits" || name == L"PauseStream") word |= value;
    if (name == L"ClearFlagBits" || name == L"ResumeStream") word &= ~value;
    if (name == L"TestFlagBits" || name == L"IsStreamPaused") return (word & value) == value ? S_OK : S_FALSE;
    return S_OK;
}

ULONGLONG StreamBit(LONG stream) { return stream >= 0 && stream < 64 ? 1ull << stream : 0; }

// An output pin of a live source with a flag word: its calls go into its node's
// journal as "Pin<Operation>(0x...)".
class CStandinFlagPin final : public CUnknown, public FakePinBase, public IKRFilterProp {
public:
    explicit CStandinFlagPin(CStandinRecord* record) : CUnknown(L"CStandinFlagPin", nullptr), m_record(record) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IPin)) return GetInterface(static_cast<IPin*>(this), object);
        if (iid == __uuidof(IKRFilterProp)) return GetInterface(static_cast<IKRFilterProp*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override
    {
        RETURN_HR_IF_NULL(E_POINTER, direction);
        *direction = PINDIR_OUTPUT;
        return S_OK;
    }
    STDMETHODIMP GetFlags(ULONGLONG* flags) override
    {
        RETURN_HR_IF_NULL(E_POINTER, flags);
        *flags = m_flags;
        return S_OK;
    }
    STDMETHODIMP SetFlags(ULONGLONG flags) override { return Operation(L"SetFlags", flags); }
    STDMETHODIMP SetFlagBits(ULONGLONG bits) override { return Operation(L"SetFlagBits", bits); }
    STDMETHODIMP ClearFlagBits(ULONGLONG bits) override { return Operation(L"ClearFlagBits", bits); }
    STDMETHODIMP TestFlagBits(ULONGLONG bits) override { return Operation(L"TestFlagBits", bits); }

private:
    HRESULT Operation(const wchar_t* operation, ULONGLONG value)
    {
        return FlagOperation(*m_record, L"Pin", operation, m_flags, value);
    }

    const ComPtr<CStandinRecord> m_record;
    ULONGLONG m_flags = 0;
};

// A node of the graph: offers the interfaces its script entry lists and journals
// what it is told.
class CStandinNode final : public CStandinObject,
                           public IGraphNodeParameters,
                           public INoiseSuppressionSettings,
                           public IKRStreamCorrection,
                           public FakeFilterBase,
                           public IReferenceClock,
                           public IAMDroppedFrames,
                           public IFileWriterInfo,
                           public IFileWriterControl {
public:
    CStandinNode(const CString& name, const CString& interfaces)
        : CStandinObject(L"CStandinNode", L"node"), m_interfaces(L"," + interfaces + L",")
    {
        m_record->JournalFormat(L"Node(%s)", name);
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IGraphNodeParameters) && Offers(L"IGraphNodeParameters"))
            return GetInterface(static_cast<IGraphNodeParameters*>(this), object);
        if (iid == __uuidof(INoiseSuppressionSettings) && Offers(L"INoiseSuppressionSettings"))
            return GetInterface(static_cast<INoiseSuppressionSettings*>(this), object);
        if (iid == __uuidof(IKRFilterProp) && Offers(L"IKRFilterProp"))
            return GetInterface(static_cast<IKRStreamCorrection*>(this), object);
        if ((iid == __uuidof(IBaseFilter) || iid == __uuidof(IMediaFilter) || iid == IID_IPersist) && Offers(L"IBaseFilter"))
            return GetInterface(static_cast<IBaseFilter*>(this), object);
        if (iid == __uuidof(IReferenceClock) && Offers(L"IReferenceClock"))
            return GetInterface(static_cast<IReferenceClock*>(this), object);
        if (iid == __uuidof(IAMDroppedFrames) && Offers(L"IAMDroppedFrames"))
            return GetInterface(static_cast<IAMDroppedFrames*>(this), object);
        if (iid == __uuidof(IFileWriterInfo) && Offers(L"IFileWriterInfo"))
            return GetInterface(static_cast<IFileWriterInfo*>(this), object);
        if (iid == __uuidof(IFileWriterControl) && Offers(L"IFileWriterControl"))
            return GetInterface(static_cast<IFileWriterControl*>(this), object);
        if (m_devices.Query(iid, m_interfaces, object) == S_OK) return S_OK;
        if (m_mixing.Query(iid, m_interfaces, object) == S_OK) return S_OK;
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    // IGraphNodeParameters
    STDMETHODIMP SetIntParameter(BSTR path, LONG value) override
    {
        m_record->JournalFormat(L"SetIntParameter(%s, %d)", standin::Text(path), int(value));
        return m_record->InjectedFailure(L"SetIntParameter");
    }
    STDMETHODIMP SetInt64Parameter(BSTR path, LONGLONG value) override
    {
        m_record->JournalFormat(L"SetInt64Parameter(%s, %I64d)", standin::Text(path), value);
        return m_record->InjectedFailure(L"SetInt64Parameter");
    }
    STDMETHODIMP SetConfiguration(BSTR configuration) override
    {
        m_record->JournalFormat(L"SetConfiguration(%s)", m_record->AddDocument(standin::Text(configuration)));
        return m_record->InjectedFailure(L"SetConfiguration");
    }
    // INoiseSuppressionSettings
    STDMETHODIMP SetSettings(BSTR settings) override
    {
        m_record->JournalFormat(L"SetSettings(%s)", m_record->AddDocument(standin::Text(settings)));
        return m_record->InjectedFailure(L"SetSettings");
    }
    // IKRFilterProp
    STDMETHODIMP GetFlags(ULONGLONG* flags) override
    {
        RETURN_HR_IF_NULL(E_POINTER, flags);
        *flags = m_flags;
        return S_OK;
    }
    STDMETHODIMP SetFlags(ULONGLONG flags) override { return FlagOperation(*m_record, L"", L"SetFlags", m_flags, flags); }
    STDMETHODIMP SetFlagBits(ULONGLONG bits) override
    {
        return FlagOperation(*m_record, L"", L"SetFlagBits", m_flags, bits);
    }
    STDMETHODIMP ClearFlagBits(ULONGLONG bits) override
    {
        return FlagOperation(*m_record, L"", L"ClearFlagBits", m_flags, bits);
    }
    STDMETHODIMP TestFlagBits(ULONGLONG bits) override
    {
        return FlagOperation(*m_record, L"", L"TestFlagBits", m_flags, bits);
    }
    // IKRStreamCorrection: the paused streams are kept as bits of a word of their own.
    STDMETHODIMP IsStreamPaused(LONG stream) override
    {
        return FlagOperation(*m_record, L"", L"IsStreamPaused", m_pausedStreams, StreamBit(stream));
    }
    STDMETHODIMP PauseStream(LONG stream) override
    {
        return FlagOperation(*m_record, L"", L"PauseStream", m_pausedStreams, StreamBit(stream));
    }
    STDMETHODIMP ResumeStream(LONG stream) override
    {
        return FlagOperation(*m_record, L"", L"ResumeStream", m_pausedStreams, StreamBit(stream));
    }
    // IBaseFilter: the node is an identity (the meter table keys on it) with a name.
    // A writer node's inputs: "pins" lists their major types ("audio", anything
    // else video); an audio input journals the track name it is given. A live
    // source's "flags" pin is an output with a flag word (IKRFilterProp).
    STDMETHODIMP EnumPins(IEnumPins** pins) override
    {
        RETURN_HR_IF_NULL(E_POINTER, pins);
        *pins = nullptr;
        CString list;
        if (!m_record->Scripted(L"pins", list)) return E_NOTIMPL;
        std::vector<ComPtr<IPin>> made;
        int position = 0;
        for (CString kind = list.Tokenize(L",", position); position >= 0; kind = list.Tokenize(L",", position))
            if (kind == L"flags")
                made.push_back(new CStandinFlagPin(m_record.Get()));
            else if (kind == L"mixon" || kind == L"mixoff")
                made.push_back(CStandinMixControls::MakeMixerPin(*m_record, kind == L"mixon"));
            else
                made.push_back(new CStandinWriterPin(kind == L"audio" ? kMediaTypeAudio : kMediaTypeVideo, m_record.Get()));
        *pins = MakeFakePinEnum(std::move(made)).Detach();
        return S_OK;
    }
    // The filter's class: the node's scripted "clsid" (E_NOTIMPL unscripted).
    STDMETHODIMP GetClassID(CLSID* clsid) override
    {
        RETURN_HR_IF_NULL(E_POINTER, clsid);
        CString text;
        if (!m_record->Scripted(L"clsid", text)) return E_NOTIMPL;
        return IIDFromString(text, clsid);
    }
    // A writer node also answers the filter graph it sits in.
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override
    {
        CString name;
        const bool writer = Offers(L"IFileWriterControl");
        if (!m_record->Scripted(L"filtername", name) && !writer) return E_NOTIMPL;
        RETURN_HR_IF_NULL(E_POINTER, info);
        ZeroMemory(info, sizeof(*info));
        wcsncpy(info->achName, name, MAX_FILTER_NAME - 1);
        if (!writer) return S_OK;
        ScopedLock lock(m_writerLock);
        if (!m_filterGraph)
            RETURN_IF_FAILED(standin::CreateAndQuery<CStandinFilterGraph>(__uuidof(IFilterGraph),
                                                                         m_filterGraph.PutVoid()));
        return m_filterGraph.CopyTo(&info->pGraph);
    }
    // IReferenceClock: the node is only an identity (a graph's clock choice).
    STDMETHODIMP GetTime(REFERENCE_TIME*) override { return E_NOTIMPL; }
    STDMETHODIMP AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD_PTR) override { return E_NOTIMPL; }
    // IAMDroppedFrames: "dropped" is "dropped,not dropped".
    STDMETHODIMP GetNumDropped(long* count) override { return ScriptedNumber(L"GetNumDropped", L"dropped", 0, count); }
    STDMETHODIMP GetNumNotDropped(long* count) override
    {
        return ScriptedNumber(L"GetNumNotDropped", L"dropped", 1, count);
    }
    STDMETHODIMP GetDroppedInfo(long, long*, long*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAverageFrameSize(long*) override { return E_NOTIMPL; }
    // IFileWriterInfo: "written" is its count.
    STDMETHODIMP GetInt64Value(LONGLONG* value) override
    {
        return ScriptedNumber(L"GetInt64Value", L"written", 0, value);
    }
    // IFileWriterControl: "recstat" is "video,audio,output" bytes, "streamstat" the text.
    // The callback is kept; "writer:*" raises call it from a thread of the node's.
    STDMETHODIMP SetCallback(IUnknown* callback) override
    {
        m_record->JournalFormat(L"SetCallback(%s)", callback ? L"callback" : L"null");
        RETURN_IF_FAILED(m_record->InjectedFailure(L"SetCallback"));
        ComPtr<IKRMultiWriterCB> kept;
        if (callback) RETURN_IF_FAILED(callback->QueryInterface(__uuidof(IKRMultiWriterCB), kept.PutVoid()));
        ScopedLock lock(m_writerLock);
        m_writerCallback = kept;
        return S_OK;
    }
    STDMETHODIMP SendCmd(BSTR channel, BSTR command) override
    {
        CString shown;
        for (const wchar_t* c = channel; c && *c; ++c)
            shown += *c < 0x20 ? FormatString(L"\\x%02X", unsigned(*c)) : CString(*c);
        m_record->JournalFormat(L"SendCmd(%s, %s)", shown, standin::Text(command));
        return m_record->InjectedFailure(L"SendCmd");
    }
    // The channel commands' writer operations: journalled; ReserveAsync answers "reserve".
    STDMETHODIMP ReserveAsync(BSTR channel, LONG* result) override
    {
        m_record->JournalFormat(L"ReserveAsync(%s)", standin::Text(channel));
        return ScriptedNumber(L"ReserveAsync", L"reserve", 0, result);
    }
    STDMETHODIMP PublishStream(BSTR channel) override { return Journalled(L"PublishStream", channel); }
    STDMETHODIMP SetStream(BSTR channel, BSTR configuration) override
    {
        m_record->JournalFormat(L"SetStream(%s, %s)", standin::Text(channel), standin::Text(configuration));
        return m_record->InjectedFailure(L"SetStream");
    }
    STDMETHODIMP EncodeRecoveryFrame() override { return Journalled(L"EncodeRecoveryFrame", nullptr); }
    STDMETHODIMP EncodeReconfigure(BSTR configuration) override
    {
        return Journalled(L"EncodeReconfigure", configuration);
    }
    STDMETHODIMP TestBandwidth(BSTR channel, LONG configuration) override
    {
        m_record->JournalFormat(L"TestBandwidth(%s, %d)", standin::Text(channel), int(configuration));
        return m_record->InjectedFailure(L"TestBandwidth");
    }
    STDMETHODIMP CancelRecording() override { return Journalled(L"CancelRecording", nullptr); }
    STDMETHODIMP ExtraMeta(BSTR metadata) override { return Journalled(L"ExtraMeta", metadata); }
    STDMETHODIMP GetRecordingStat(LONGLONG* video, LONGLONG* audio, LONGLONG* output) override
    {
        RETURN_IF_FAILED(ScriptedNumber(L"GetRecordingStat", L"recstat", 0, video));
        RETURN_IF_FAILED(ScriptedNumber(L"GetRecordingStat", L"recstat", 1, audio));
        return ScriptedNumber(L"GetRecordingStat", L"recstat", 2, output);
    }
    STDMETHODIMP GetStreamStat(BSTR* text) override
    {
        RETURN_HR_IF_NULL(E_POINTER, text);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetStreamStat"));
        CString stat;
        RETURN_HR_IF(E_FAIL, !m_record->Scripted(L"streamstat", stat));
        *text = SysAllocString(stat);
        return *text ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Piece 'index' of the comma list under 'key'; E_FAIL when there is none,
    // or the failure scripted for the operation.
    template <class Number> HRESULT ScriptedNumber(const wchar_t* operation, const wchar_t* key, int index, Number* out)
    {
        RETURN_HR_IF_NULL(E_POINTER, out);
        RETURN_IF_FAILED(m_record->InjectedFailure(operation));
        CString list;
        RETURN_HR_IF(E_FAIL, !m_record->Scripted(key, list));
        const wchar_t* piece = list;
        for (int skipped = 0; piece && skipped < index; ++skipped) {
            piece = wcschr(piece, L',');
            if (piece) ++piece;
        }
        RETURN_HR_IF(E_FAIL, !piece);
        *out = Number(_wcstoi64(piece, nullptr, 10));
        return S_OK;
    }

    // "Operation(text)", or "Operation()" without one, and the failure scripted for it.
    HRESULT Journalled(const wchar_t* operation, BSTR text)
    {
        if (text)
            m_record->JournalFormat(L"%s(%s)", operation, standin::Text(text));
        else
            m_record->JournalFormat(L"%s()", operation);
        return m_record->InjectedFailure(operation);
    }

    // "unblock" ends a Set blocked in its read. The writer's reports, each on a
    // thread of its own: "writer:command" [connection, command]; "writer:status"
    // [detail (null: none), category, event, value]; "writer:newfile" [information,
    // flags, duration]; "writer:diskfailure" [code]. The callback's answer.
    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT*) override
    {
        if (what == L"unblock") {
            m_devices.Unblock();
            return S_OK;
        }
        ComPtr<IKRMultiWriterCB> callback;
        {
            ScopedLock lock(m_writerLock);
            callback = m_writerCallback;
        }
        if (what.Left(7) != L"writer:" || !callback) return E_NOTIMPL;
        auto text = [&](LONG index) { return standin::ArgText(count, arguments, index); };
        const bool noDetail = count < 1 || arguments[0].vt == VT_NULL || arguments[0].vt == VT_EMPTY;
        HRESULT answer = E_NOTIMPL;
        std::thread writer([&] {
            if (what == L"writer:command")
                answer = callback->OnCommandReceived(text(0), text(1));
            else if (what == L"writer:status")
                answer = callback->OnStatus(noDetail ? nullptr : text(0).GetString(), text(1), text(2), text(3));
            else if (what == L"writer:newfile")
                answer = callback->OnNewFile(text(0), DWORD(_wcstoui64(text(1), nullptr, 10)),
                                             _wcstoui64(text(2), nullptr, 10));
            else if (what == L"writer:diskfailure")
                answer = callback->OnDiskWriteFailure(DWORD(_wcstoui64(text(0), nullptr, 10)));
        });
        writer.join();
        return answer;
    }
    bool Offers(const wchar_t* name) const
    {
        CString key;
        key.Format(L",%s,", name);
        return m_interfaces.Find(key) >= 0;
    }


    const CString m_interfaces;
    CStandinDeviceControls m_devices{GetOwner(), *m_record};
    CStandinMixControls m_mixing{GetOwner(), *m_record};
    CriticalSection m_writerLock;
    ComPtr<IKRMultiWriterCB> m_writerCallback;
    ComPtr<IFilterGraph> m_filterGraph;
    ULONGLONG m_flags = 0;
    ULONGLONG m_pausedStreams = 0;
};

// Answers IPersist with the class it was created as.
class CStandinGraphBuilder final : public CStandinObject, public IGraphBuilderEngine, public IPersist {
public:
    explicit CStandinGraphBuilder(const CLSID& created)
        : CStandinObject(L"CStandinGraphBuilder", L"graph"), m_class(created),
          m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_parameters(*m_record)
    {
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IGraphBuilderEngine)) return GetInterface(static_cast<IGraphBuilderEngine*>(this), object);
        if (iid == IID_IPersist) return GetInterface(static_cast<IPersist*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP GetClassID(CLSID* created) override
    {
        RETURN_HR_IF_NULL(E_POINTER, created);
        *created = m_class;
        return S_OK;
    }

    STDMETHODIMP GetIntParameter(BSTR path, LONG* value) override
    {
        return m_parameters.GetLong(L"GetIntParameter", path, value);
    }
    STDMETHODIMP SetIntParameter(BSTR path, LONG value) override
    {
        return m_parameters.Set(L"SetIntParameter", path, L"%d", int(value));
    }
    STDMETHODIMP GetHandleParameter(BSTR path, HANDLE* handle) override
    {
        m_record->JournalFormat(L"GetHandleParameter(%s)", standin::Text(path));
        RETURN_HR_IF_NULL(E_POINTER, handle);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetHandleParameter"));
        CString answer;
        if (m_record->Scripted(CString(L"answer:") + standin::Text(path), answer)) {
            *handle = reinterpret_cast<HANDLE>(INT_PTR(_wcstoi64(answer, nullptr, 10)));
            return S_OK;
        }
        RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), standin::Text(path) != L"params\\event\\handle");
        *handle = m_event.Get();
        return S_OK;
    }
    // "stats\graphtime" and "state\run" read the run clock (StandinGraphClock.h).
    STDMETHODIMP GetParameter(BSTR path, BSTR* value) override
    {
        const CString name = standin::Text(path);
        const ComPtr<IUnknown> clock = m_record->Bound(L"Graph:Clock");
        int64_t start = 0;
        if (name == L"stats\\graphtime")
            m_record->StoreValue(name, FormatString(L"%I64d", m_runClock.GraphTime(clock.Get())));
        else if (name == L"state\\run" && m_runClock.StartTime(start))
            m_record->StoreValue(name, FormatString(L"%I64d", start));
        return m_parameters.GetText(L"GetParameter", path, value);
    }
    // "state\state" = "running" starts, "stopped" stops; the stand-in keeps it
    // and moves its run clock, and a stop waits for a grab node's callback call
    // in progress. "state\run" = t runs from t.
    STDMETHODIMP SetParameter(BSTR path, BSTR value) override
    {
        const CString name = standin::Text(path), text = standin::Text(value);
        const ComPtr<IUnknown> clock = m_record->Bound(L"Graph:Clock");
        if (name == L"state\\state" && text == L"running") m_runClock.Run(clock.Get());
        if (name == L"state\\state" && (text == L"paused" || text == L"stopped")) m_runClock.Freeze(clock.Get());
        if (name == L"stats\\graphtime") m_runClock.Seek(clock.Get(), _wcstoi64(text, nullptr, 10));
        if (name == L"state\\run") {
            m_runClock.RunAt(clock.Get(), _wcstoi64(text, nullptr, 10));
            m_record->StoreValue(L"state\\state", L"running");
        }
        if (name == L"state\\state" && text == L"stopped") {
            std::vector<ComPtr<IUnknown>> nodes;
            {
                ScopedLock lock(m_lock);
                for (const auto& [name, node] : m_nodes) nodes.push_back(node);
            }
            for (const ComPtr<IUnknown>& node : nodes) standin::WaitForVideoGrabCall(node.Get());
        }
        return m_parameters.Set(L"SetParameter", path, L"%s", standin::Text(value));
    }
    STDMETHODIMP Configure(BSTR document) override { return TakeDocument(L"Configure", document); }
    // "builddelay" (ms) holds Build back before it answers.
    STDMETHODIMP Build(BSTR document) override
    {
        CString delay;
        if (m_record->Scripted(L"builddelay", delay)) Sleep(DWORD(wcstoul(delay, nullptr, 10)));
        const HRESULT hr = TakeDocument(L"Build", document);
        if (FAILED(hr) || !document) return hr;
        // Its set-up, "<target type>,<source extreader>", may be scripted to fail
        // ("buildfail:<set-up>") or to report a duration of its own ("duration:<set-up>").
        CKRXMLParser2 parsed;
        if (FAILED(parsed.LoadXml(document))) return hr;
        m_setup = parsed.GetAttributeValue(L"target\\type") + L"," + parsed.GetAttributeValue(L"source\\extreader");
        CString fails;
        return m_record->Scripted(CString(L"buildfail:") + m_setup, fails) ? E_FAIL : hr;
    }
    STDMETHODIMP Rebuild(BSTR document) override { return TakeDocument(L"Rebuild", document); }
    STDMETHODIMP GetSourceStreamCount(LONG* count) override { return Count(L"GetSourceStreamCount", L"streams", count); }
    STDMETHODIMP GetAudioStreamCount(LONG* count) override { return Count(L"GetAudioStreamCount", L"audiostreams", count); }
    STDMETHODIMP GetSourceStreamPin(LONG index, IPin** pin) override
    {
        m_record->JournalFormat(L"GetSourceStreamPin(%d)", int(index));
        RETURN_HR_IF_NULL(E_POINTER, pin);
        *pin = nullptr;
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetSourceStreamPin"));
        return ComBoundary([&] {
            CString key, subtypeText;
            key.Format(L"pin:%d", int(index));
            RETURN_HR_IF(E_INVALIDARG, !m_record->Scripted(key, subtypeText));
            GUID subtype{};
            RETURN_IF_FAILED(CLSIDFromString(subtypeText, &subtype));
            return standin::CreateAndQuery<CStandinPin>(__uuidof(IPin), reinterpret_cast<void**>(pin), subtype);
        });
    }
    STDMETHODIMP GetNode(BSTR name, IUnknown** node) override
    {
        m_record->JournalFormat(L"GetNode(%s)", standin::Text(name));
        RETURN_HR_IF_NULL(E_POINTER, node);
        *node = nullptr;
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetNode"));
        return ComBoundary([&] { return FindNode(standin::Text(name), node); });
    }
    // A node the graph does not hold is refused as the engine refuses it: now,
    // when the graph is built, else when it is.
    STDMETHODIMP BindNode(BSTR name, IUnknown* object) override
    {
        const CString node = standin::Text(name);
        m_record->JournalFormat(L"BindNode(%s%s)", node, object ? L"" : L", null");
        RETURN_IF_FAILED(m_record->InjectedFailure(L"BindNode"));
        RETURN_IF_FAILED(m_record->InjectedFailure(CString(L"BindNode:") + node));
        {
            ScopedLock lock(m_lock);
            RETURN_HR_IF(kNoSuchNode, LacksNode(node));
            m_boundNames.insert(node.Str());
        }
        m_record->StoreBound(node, object);
        return S_OK;
    }
    STDMETHODIMP GetDuration(LONGLONG* duration) override
    {
        m_record->Journal(L"GetDuration()");
        RETURN_HR_IF_NULL(E_POINTER, duration);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetDuration"));
        CString text;
        *duration = m_record->Scripted(CString(L"duration:") + m_setup, text) || m_record->Scripted(L"duration", text)
                        ? _wcstoi64(text, nullptr, 10)
                        : 0;
        return S_OK;
    }
    // Only the second fallback class has this question; it answers "audioavail".
    STDMETHODIMP GetAudioAvailable(LONG* available) override
    {
        m_record->Journal(L"GetAudioAvailable()");
        RETURN_HR_IF_NULL(E_POINTER, available);
        if (!IsEqualCLSID(m_class, CLSID_GraphBuilderEngineFallback2)) return E_NOTIMPL;
        CString text;
        *available = m_record->Scripted(L"audioavail", text) ? LONG(wcstol(text, nullptr, 10)) : 0;
        return S_OK;
    }
    STDMETHODIMP PropertyCall(BSTR nodeName, HWND owner, DWORD flags) override
    {
        const CString node = standin::Text(nodeName);
        m_record->JournalFormat(L"PropertyCall(%s, %s, %u)", node, owner ? L"window" : L"null", unsigned(flags));
        RETURN_IF_FAILED(m_record->InjectedFailure(L"PropertyCall"));
        CString pages, shown;
        if (m_record->Scripted(L"pages", pages) && (L"," + pages + L",").Find(L"," + node + L",") < 0) return S_FALSE;
        if (owner && m_record->Scripted(L"shown:" + node, shown)) return HRESULT(wcstoul(shown, nullptr, 0));
        return S_OK;
    }
    // The events raised with three arguments, oldest first; E_ABORT when none is left.
    STDMETHODIMP TakeEvent(LONG* code, LONG_PTR* first, LONG_PTR* second) override
    {
        RETURN_HR_IF(E_POINTER, !code || !first || !second);
        ScopedLock lock(m_lock);
        if (m_pendingEvents.empty()) {
            m_record->Journal(L"TakeEvent() none");
            return E_ABORT;
        }
        const PendingEvent event = m_pendingEvents.front();
        m_pendingEvents.pop_front();
        m_record->JournalFormat(L"TakeEvent() = %d", int(event.code));
        *code = event.code;
        *first = event.first;
        *second = event.second;
        return S_OK;
    }

private:
    HRESULT Count(const wchar_t* operation, const wchar_t* key, LONG* count)
    {
        m_record->JournalFormat(L"%s()", operation);
        RETURN_HR_IF_NULL(E_POINTER, count);
        RETURN_IF_FAILED(m_record->InjectedFailure(operation));
        CString text;
        *count = m_record->Scripted(key, text) ? LONG(wcstol(text, nullptr, 10)) : 0;
        return S_OK;
    }

    HRESULT TakeDocument(const wchar_t* operation, BSTR document)
    {
        return ComBoundary([&] {
            const CString tag = document ? m_record->AddDocument(document) : CString(L"null");
            m_record->JournalFormat(L"%s(%s)", operation, tag);
            RETURN_IF_FAILED(m_record->InjectedFailure(operation));
            if (document) {
                CKRXMLParser2 parsed;
                RETURN_IF_FAILED(parsed.LoadXml(document));
                ScopedLock lock(m_lock);
                m_eventWindow = parsed.GetAttributeValue(L"params\\event\\window");
                m_eventMessage = parsed.GetAttributeValue(L"params\\event\\message");
                m_eventInstance = parsed.GetAttributeValue(L"params\\event\\instdata");
                m_eventEnable = parsed.GetAttributeValue(L"params\\event\\enable");
                m_writerTarget = parsed.GetAttributeValue(L"target\\type") == L"file";
                m_splitterSource = parsed.GetAttributeValue(L"source\\type") == L"graphsplitter";
                for (const std::wstring& bound : m_boundNames)
                    RETURN_HR_IF(kNoSuchNode, LacksNode(CString(bound.c_str())));
            }
            return S_OK;
        });
    }

    // Whether the graph its last document built has no node of that name: one
    // built around a splitter source has only its picture and audio-graph inputs.
    // Called with m_lock held.
    bool LacksNode(const CString& name) const
    {
        return m_splitterSource && name.Left(9) == L"Splitter:" && name != L"Splitter:Source" &&
               name != L"Splitter:SourceAudioGraph";
    }

    HRESULT FindNode(const CString& name, IUnknown** node)
    {
        CString key, interfaces;
        key.Format(L"node:%s", name);
        bool scripted = m_record->Scripted(key, interfaces);
        if (scripted && interfaces.Left(1) == L"=") return FindNode(interfaces.Mid(1), node);
        ScopedLock lock(m_lock);
        // A graph built with a writer target has its writer node, as the real one does.
        if (!scripted && name == L"FileWriter" && m_writerTarget) {
            scripted = true;
            interfaces = L"IFileWriterControl";
        }
        // The grab node is one of its own, scripted or asked for by the program's run.
        const bool grab = name == L"Effect:KRVideoGrab" && (scripted || standin::VideoGrabFromEnvironment());
        auto found = m_nodes.find(name.Str());
        if (found == m_nodes.end()) {
            RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), !scripted && !grab);
            ComPtr<IUnknown> created;
            if (grab)
                RETURN_IF_FAILED(standin::CreateVideoGrabNode(created.Put()));
            else
                RETURN_IF_FAILED(standin::CreateAndQuery<CStandinNode>(IID_IUnknown, created.PutVoid(), name, interfaces));
            found = m_nodes.emplace(name.Str(), created).first;
        }
        return found->second.CopyTo(node);
    }

    // Posts the document's event message (wParam: the instance data), unless the
    // document silenced it, and signals the event handle.
    HRESULT PostEvent(LPARAM lParam)
    {
        ScopedLock lock(m_lock);
        SetEvent(m_event.Get());
        if (m_eventEnable == L"0") return S_FALSE;
        return standin::PostEventMessage(m_eventWindow, m_eventMessage, m_eventInstance, lParam);
    }

    // "event" [lParam] posts the message; "event" [code, first, second] queues the
    // event for TakeEvent first and posts with lParam 0. A second parameter
    // "node:<name>" is that node's pointer.
    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT*) override
    {
        if (what == L"event" && count >= 3) {
            PendingEvent event{standin::ArgLong(count, arguments, 0), standin::ArgLong(count, arguments, 1), 0};
            const CString second = standin::ArgText(count, arguments, 2);
            if (second.Left(5) == L"node:") {
                ComPtr<IUnknown> node;
                RETURN_IF_FAILED(FindNode(second.Mid(5), node.Put()));
                event.second = reinterpret_cast<LONG_PTR>(node.Get());  // the graph keeps the node
            } else {
                event.second = LONG_PTR(_wcstoi64(second, nullptr, 0));
            }
            {
                ScopedLock lock(m_lock);
                m_pendingEvents.push_back(event);
            }
            return PostEvent(0);
        }
        if (what == L"event") return PostEvent(LPARAM(standin::ArgLong(count, arguments, 0)));
        if (what == L"reset") return ResetEvent(m_event.Get()) ? S_OK : E_FAIL;
        return E_NOTIMPL;
    }
    HRESULT GetNamedObject(const CString& name, IUnknown** object) override
    {
        RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), name.Left(5) != L"node:");
        ScopedLock lock(m_lock);
        const auto found = m_nodes.find(name.Mid(5).Str());
        RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), found == m_nodes.end());
        return found->second.CopyTo(object);
    }

    struct PendingEvent {
        LONG code;
        LONG_PTR first, second;
    };
    const CLSID m_class;
    CriticalSection m_lock;
    std::deque<PendingEvent> m_pendingEvents;
    UniqueHandle m_event;
    CString m_eventWindow, m_eventMessage, m_eventInstance, m_eventEnable;
    CString m_setup;  // of the last document built
    bool m_writerTarget = false;  // the last document built has a writer target
    bool m_splitterSource = false;  // the last document built has a splitter source
    std::set<std::wstring> m_boundNames;
    std::map<std::wstring, ComPtr<IUnknown>> m_nodes;
    CParameterStore m_parameters;
    CGraphRunClock m_runClock;
};

} // namespace

namespace standin {

HRESULT CreateGraphBuilder(IUnknown* outer, REFIID iid, void** object, REFCLSID created)
{
    RETURN_IF_FAILED(CheckCreatable(L"graph", outer));
    return CreateAndQuery<CStandinGraphBuilder>(iid, object, created);
}

} // namespace standin
