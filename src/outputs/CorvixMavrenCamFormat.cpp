#include "outputs/CorvixMavrenCamFormat.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/Base64Codec.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "outputs/ChannelDescription.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"

namespace {

constexpr REFERENCE_TIME kFrameTime = 333333;

struct OfferedSubtype {
    GUID subtype;
    WORD bits;
};
constexpr OfferedSubtype kOfferedSubtypes[] = {
    {kSubtypeNv12, 12}, {kSubtypeRgb32, 32}, {kSubtypeYuy2, 16}, {kSubtypeAyuv, 32}};
constexpr SIZE kOfferedSizes[] = {{160, 90},   {160, 120},  {176, 144},  {320, 180},   {320, 240},
                                  {352, 288},  {432, 240},  {640, 360},  {640, 480},   {800, 448},
                                  {800, 600},  {864, 480},  {960, 720},  {1024, 576},  {1280, 720},
                                  {1600, 896}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {4096, 2160}};

CString GuidText(const GUID& guid)
{
    CString text;
    FormatGuid(text, guid);
    return text;
}

// "bufsize" after the seven keys; the node is added only when all were written.
HRESULT AppendType(CKeyValueNode& root, const wchar_t* name, int width, int height, const OfferedSubtype& offered)
{
    AM_MEDIA_TYPE type{};
    RETURN_IF_FAILED(BuildVideoMediaType(type, width, height, offered.subtype, offered.bits, kFrameTime));
    const std::unique_ptr<BYTE, TaskMemDeleter> block(type.pbFormat);
    CKeyValueNode node;
    node.m_name = name;
    RETURN_HR_IF(E_FAIL, !WriteMediaType(node, type) ||
                             !node.SetValue(L"bufsize", FormatString(L"%u", unsigned(type.lSampleSize))));
    root.m_children.push_back(std::move(node));
    return S_OK;
}

// Where the bitmap header of a format block starts, or -1 for a format type
// without one or a block too short for it.
int BitmapHeaderOffset(const AM_MEDIA_TYPE& type)
{
    if (type.formattype == kFormatVideoInfo || type.formattype == kFormatMpegVideo)
        return type.cbFormat >= kVideoInfoSize ? 48 : -1;
    if (type.formattype == kFormatVideoInfo2 || type.formattype == kFormatMpeg2Video)
        return type.cbFormat >= kVideoInfo2Size ? 72 : -1;
    return -1;
}

} // namespace

ULONG VideoSampleSize(const GUID& subtype, int width, int height, WORD bits)
{
    const uint64_t w = uint64_t(std::llabs(width)), h = uint64_t(std::llabs(height));
    if (subtype == kSubtypeNv12) return ULONG(((w + 1) & ~1ull) * (((h + 1) & ~1ull) * 3 / 2));
    return ULONG((((w * bits + 31) / 8) & ~3ull) * h);
}

HRESULT BuildVideoMediaType(AM_MEDIA_TYPE& type, int width, int height, const GUID& subtype, WORD bits,
                            REFERENCE_TIME frameTime)
{
    type = AM_MEDIA_TYPE{};
    auto* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(kVideoInfoSize));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, info);
    ZeroMemory(info, kVideoInfoSize);
    const ULONG sampleSize = VideoSampleSize(subtype, width, height, bits);
    const bool rgb = subtype == kSubtypeRgb24 || subtype == kSubtypeRgb32 || subtype == kSubtypeArgb32;
    info->AvgTimePerFrame = frameTime;
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = bits;
    info->bmiHeader.biCompression = rgb ? BI_RGB : subtype.Data1;
    info->bmiHeader.biSizeImage = sampleSize;
    type.majortype = kMediaTypeVideo;
    type.subtype = subtype;
    type.bFixedSizeSamples = TRUE;
    type.bTemporalCompression = FALSE;
    type.lSampleSize = sampleSize;
    type.formattype = kFormatVideoInfo;
    type.cbFormat = kVideoInfoSize;
    type.pbFormat = reinterpret_cast<BYTE*>(info);
    return S_OK;
}

bool WriteMediaType(CKeyValueNode& node, const AM_MEDIA_TYPE& type)
{
    std::string base64;
    if (type.cbFormat && !type.pbFormat) return false;
    if (FAILED(CBase64Codec().Encode(type.pbFormat, type.cbFormat, base64))) return false;
    return node.SetValue(L"majortype", GuidText(type.majortype)) && node.SetValue(L"subtype", GuidText(type.subtype)) &&
           node.SetInt(L"bFixedSizeSamples", type.bFixedSizeSamples) &&
           node.SetInt(L"bTemporalCompression", type.bTemporalCompression) &&
           node.SetValue(L"lSampleSize", FormatString(L"%u", unsigned(type.lSampleSize))) &&
           node.SetValue(L"formattype", GuidText(type.formattype)) &&
           node.SetValue(L"format", CString(base64.c_str()));
}

bool ReadMediaType(CKeyValueNode& node, AM_MEDIA_TYPE& type)
{
    type = AM_MEDIA_TYPE{};
    CString major, subtype, fixed, temporal, sampleSize, formatType, format;
    if (!node.GetValue(L"majortype", major, L"") || !node.GetValue(L"subtype", subtype, L"") ||
        !node.GetValue(L"bFixedSizeSamples", fixed, L"") || !node.GetValue(L"bTemporalCompression", temporal, L"") ||
        !node.GetValue(L"lSampleSize", sampleSize, L"") || !node.GetValue(L"formattype", formatType, L"") ||
        !node.GetValue(L"format", format, L""))
        return false;
    auto guid = [](const CString& text) {
        GUID value{};
        if (FAILED(IIDFromString(const_cast<wchar_t*>(text.GetString()), &value))) value = GUID{};
        return value;
    };
    std::string ascii;
    ascii.reserve(size_t(format.GetLength()));
    for (const wchar_t* c = format; *c; ++c) ascii.push_back(*c < 0x80 ? char(*c) : '?');
    const size_t capacity = CBase64Codec::GetDecodedLength(ascii.size());
    std::unique_ptr<BYTE, TaskMemDeleter> block(capacity ? static_cast<BYTE*>(CoTaskMemAlloc(capacity)) : nullptr);
    if (capacity && !block) return false;
    size_t decoded = capacity;
    if (capacity && FAILED(CBase64Codec().DecodeBlock(ascii.data(), ascii.size(), block.get(), &decoded))) return false;
    type.majortype = guid(major);
    type.subtype = guid(subtype);
    type.bFixedSizeSamples = BOOL(ParseLong(fixed));
    type.bTemporalCompression = BOOL(ParseLong(temporal));
    type.lSampleSize = ULONG(ParseULong(sampleSize));
    type.formattype = guid(formatType);
    if (capacity && decoded) {
        type.cbFormat = ULONG(decoded);
        type.pbFormat = block.release();
    }
    return true;
}

CCorvixMavrenCamFormat::CCorvixMavrenCamFormat(CCorvixMavrenDlg* owner) : CKRPipesServer(TRUE), m_owner(owner)
{
    CKeyValueNode root;
    root.m_name = L"mtyp";
    for (const OfferedSubtype& offered : kOfferedSubtypes)
        for (const SIZE& size : kOfferedSizes) AppendType(root, L"format", size.cx, size.cy, offered);
    AppendType(root, L"defaultformat", 1920, 1080, kOfferedSubtypes[0]);
    root.Format(m_mediaTypes);
}

CCorvixMavrenCamFormat::~CCorvixMavrenCamFormat()
{
    // The connections post their last events to the owner: they end before it goes.
    Stop(0);
}

HRESULT CCorvixMavrenCamFormat::StartServer(const wchar_t* instanceName)
{
    m_instanceName = instanceName ? instanceName : L"";
    CString mutexName, pipeName;
    mutexName.Format(L"Tessaly_KRSplitProcServMutex_%s_VIDEO", m_instanceName);
    pipeName.Format(L"\\\\.\\pipe\\Tessaly_KRSplitProcServ_%s_VIDEO", m_instanceName);
    m_serverMutex.Reset(::CreateMutexW(nullptr, TRUE, mutexName));  // a failure is ignored
    Start(pipeName, 0);
    return S_OK;
}

ComPtr<CKRPipesConn> CCorvixMavrenCamFormat::CreateConnection()
{
    GUID guid{};
    CString clientName;
    if (SUCCEEDED(CoCreateGuid(&guid))) FormatGuid(clientName, guid);
    return ComPtr<CKRPipesConn>(new (std::nothrow) CCorvixMavrenCamFormatConn(m_owner, this, clientName, m_instanceName));
}

CCorvixMavrenCamFormatConn::CCorvixMavrenCamFormatConn(CCorvixMavrenDlg* owner, CCorvixMavrenCamFormat* server,
                                                       const CString& clientName, const CString& instanceName)
    : CKRPipesConn(TRUE), m_owner(owner), m_server(server), m_clientName(clientName), m_instanceName(instanceName)
{
    SetMaxBodyLength(CCorvixMavrenCamFormat::kMaxMessageBody);
}

CCorvixMavrenCamFormatConn::~CCorvixMavrenCamFormatConn() { Post(CCorvixMavrenDlgUIEvent::kVCamStop, nullptr); }

void CCorvixMavrenCamFormatConn::OnConnected()
{
    CKeyValueNode channel;
    channel.m_name = L"channel";
    channel.m_value.Format(L"%s-%s_VIDEO", m_instanceName, m_clientName);
    CString text;
    channel.Format(text);
    SendCommand(text, 0, nullptr);
    SendCommand(m_server->MediaTypeText(), 0, nullptr);
}

void CCorvixMavrenCamFormatConn::OnDisconnected() { Post(CCorvixMavrenDlgUIEvent::kVCamStop, nullptr); }

HRESULT CCorvixMavrenCamFormatConn::OnMessage(const wchar_t* command, const BYTE*, DWORD)
{
    CKeyValueNode node;
    int position = 0;
    if (!command || FAILED(node.Parse(CString(command), position))) return S_OK;
    if (node.m_name == L"format") return OnFormat(node);
    if (node.m_name == L"active") {
        m_active = int32_t(ParseLong(node.m_value));
        Post(CCorvixMavrenDlgUIEvent::kVCamActivity, nullptr);
    }
    return S_OK;
}

HRESULT CCorvixMavrenCamFormatConn::OnFormat(CKeyValueNode& node)
{
    Post(CCorvixMavrenDlgUIEvent::kVCamStop, nullptr);
    AM_MEDIA_TYPE type{};
    if (!ReadMediaType(node, type)) return S_OK;
    const std::unique_ptr<BYTE, TaskMemDeleter> block(type.pbFormat);
    const int offset = BitmapHeaderOffset(type);
    if (!block || offset < 0) return S_OK;
    BITMAPINFOHEADER header;
    memcpy(&header, block.get() + offset, sizeof(header));
    // A size no output view could have counts as none.
    constexpr LONG kMaxSide = CChannelDescription::kMaxFrameSide;
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > kMaxSide || header.biHeight > kMaxSide)
        return S_OK;

    CCorvixStreamingOutputSet settings;
    settings.name.Format(L"workspace_wm-%u", 0u);
    settings.kind = CCorvixStreamingOutputSet::kEngineObject;
    settings.mipmap = 1;
    settings.width = header.biWidth;
    settings.height = header.biHeight;
    settings.aspectMode = L"letterbox";
    settings.biCompression = int32_t(header.biCompression);
    const bool argb = type.subtype == kSubtypeArgb32;
    settings.argb = argb ? 1 : 0;
    settings.premul = argb ? 0 : 1;
    const HRESULT posted = Post(CCorvixMavrenDlgUIEvent::kVCamStart, &settings);
    Post(CCorvixMavrenDlgUIEvent::kVCamActivity, nullptr);
    return posted;
}

DWORD CCorvixMavrenCamFormatConn::ClientProcessId()
{
    ULONG id = 0;
    return GetNamedPipeClientProcessId(PipeHandle(), &id) ? DWORD(id) : 0;
}

HRESULT CCorvixMavrenCamFormatConn::Post(int kind, const CCorvixStreamingOutputSet* settings)
{
    if (!m_owner) return E_UNEXPECTED;
    ComPtr<CCorvixMavrenDlgUIEvent> event;
    RETURN_IF_FAILED(CCorvixMavrenDlgUIEvent::CreateInstance(event));
    event->m_kind = kind;
    event->m_text = m_clientName;
    if (kind != CCorvixMavrenDlgUIEvent::kVCamStop) event->m_number = int32_t(ClientProcessId());
    if (kind == CCorvixMavrenDlgUIEvent::kVCamActivity) event->m_flag = m_active;
    if (settings) {
        event->m_secondText.Format(L"%s-%s", m_instanceName, m_clientName);
        event->m_settings = *settings;
    }
    return m_owner->PostUIEvent(event.Get());
}
