#include "outputs/OutputGraphDocuments.h"

#include "core/StringHelpers.h"
#include "platform/HResult.h"

namespace outputdocs {

namespace {

CString Decimal(int64_t value) { return FormatString(L"%I64d", value); }

} // namespace

CString ElementXml(CKRXMLParser2& document, const wchar_t* name)
{
    CString xml;
    if (document.GetCount(name) == 0 || FAILED(document.GetNodeXml(name, TRUE, xml))) xml.Empty();
    return xml.TrimRight();  // the element alone, without the line break after it
}

CString EffectNode(const wchar_t* effectId) { return FormatString(L"EffectUnk:%s", effectId); }

CString EncodeObject(const CChannelDescription& description, const CString& sourceId, int64_t window,
                     int32_t eventId, CString& objectId)
{
    objectId = NewObjectId(L"workspace_wm_enc-%s-%I64u");
    CKRXMLParser2 document;
    document.LoadXml(L"<object><bitmapinfoheader/><data filename=\"nvenc\" value=\"\"/><params/><event/></object>");
    document.SetAttribute(L"id", objectId);
    document.SetAttribute(L"type", L"encode");
    document.SetAttribute(L"data\\value", sourceId);
    document.SetAttribute(L"data\\filename", description.hwCodec);
    if (description.frameTime > 0) document.SetAttribute(L"params\\sceneftime", Decimal(description.frameTime));
    document.SetAttribute(L"event\\hWnd", Decimal(window));
    document.SetAttribute(L"event\\Msg", L"1043");
    // The id goes where every other output event carries its id: the window's
    // handler of 1043 reads it from wParam, as it does for the encoder graph.
    document.SetAttribute(L"event\\wParam", Decimal(eventId));
    CString text;
    document.GetXml(text);
    return text;
}

EncoderOptions MakeEncoderOptions(const CString& codecText, int32_t bitrate, int32_t keyFrameRate)
{
    CString text = codecText;
    text.Replace(L"&", L"&ctx:");
    text.Replace(L"&ctx:ex:", L"&");
    EncoderOptions result;
    CString rest;
    const int amp = text.Find(L'&');
    if (amp < 0) {
        result.codec = text;
    } else {
        result.codec = text.Left(amp);
        rest = text.Mid(amp + 1);
    }
    result.options = ContextOptions(bitrate, keyFrameRate, rest);
    return result;
}

CString ContextOptions(int32_t bitrate, int32_t keyFrameRate, const CString& rest)
{
    return FormatString(L"ctx:b:%d&ctx:g:%d%s%s", bitrate < 1 ? 400000 : bitrate, keyFrameRate < 1 ? 4 : keyFrameRate,
                        rest.IsEmpty() ? L"" : L"&", rest);
}

CString EncoderGraph(const CString& head, bool frameRateConverter, int64_t window, int32_t eventId)
{
    CString text = L"<configure>" + head +
                   L"<source type=\"graphsplitter\"/><target type=\"graphsplitter\"/>"
                   L"<videostream native=\"0\" nodec=\"1\"><params copysample=\"1\" nonblocking=\"1\" srcbuffers=\"8\"/>";
    if (frameRateConverter) text += L"<effect id=\"KRFrameRateConv\"/>";
    text += L"<effect id=\"VideoEncoder\"/></videostream>"
            L"<audiostream native=\"1\"><params copysample=\"1\"/></audiostream><params><event/></params>"
            L"<videocompressor><params/></videocompressor><audiocompressor><params/></audiocompressor></configure>";
    CKRXMLParser2 document;
    if (FAILED(document.LoadXml(text))) return text;
    document.SetAttribute(L"params\\event\\window", Decimal(window));
    document.SetAttribute(L"params\\event\\message", L"1043");
    document.SetAttribute(L"params\\event\\instdata", Decimal(eventId));
    document.GetXml(text);
    return text;
}

HRESULT OutputGraph(const CChannelDescription& description, CKRXMLParser2& channel, const OutputGraphInput& input,
                    CKRXMLParser2& document)
{
    CString text = L"<configure>" + input.head +
                   L"<source type=\"graphsplitter\"/><target type=\"file\" filetype=\"flash\\rtmp\"/>"
                   L"<videostream native=\"0\" nodec=\"1\"><params copysample=\"1\" nonblocking=\"1\" srcbuffers=\"8\"/>";
    if (input.frameRateConverter && !input.encoderGraph) text += L"<effect id=\"KRFrameRateConv\"/>";
    text += L"</videostream><audiostream native=\"1\"><params copysample=\"1\" nonblocking=\"1\"/></audiostream>"
            L"<params><event/></params><videocompressor><params/></videocompressor>"
            L"<audiocompressor><params/></audiocompressor></configure>";
    RETURN_IF_FAILED(document.LoadXml(text));
    if (input.nativeVideo) RETURN_IF_FAILED(document.SetAttribute(L"videostream\\native", L"1"));
    if (input.encoderGraph) RETURN_IF_FAILED(document.SetAttribute(L"videostream\\params\\nonblocking", L"0"));
    if (description.hasPriority)
        RETURN_IF_FAILED(document.SetAttribute(L"videostream\\params\\threadpriority", description.priority));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\window", Decimal(input.window)));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\message", L"1047"));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\instdata", Decimal(input.instanceId)));
    RETURN_IF_FAILED(document.SetAttribute(L"videocompressor\\params\\bitrate", Decimal(description.bitrate)));
    RETURN_IF_FAILED(document.SetAttribute(L"videocompressor\\params\\keyrate", Decimal(description.keyFrameRate)));
    RETURN_IF_FAILED(document.SetAttribute(L"audiocompressor\\params\\bitrate", Decimal(description.audioBitrate)));
    RETURN_IF_FAILED(document.SetAttribute(L"audiocompressor\\format", description.audioFormat));
    static const wchar_t* const kRenderFormat[] = {L"videosubtype", L"videointerlaceflags", L"frametime",
                                                    L"videocx", L"videocy"};
    for (const wchar_t* name : kRenderFormat) {
        CString value;
        if (channel.GetAttribute(CString(L"configuration\\video\\renderformat\\") + name, value) == S_OK)
            RETURN_IF_FAILED(document.SetAttribute(CString(L"target\\") + name, value));
    }
    return S_OK;
}

HRESULT AppendEffect(CKRXMLParser2& document, const wchar_t* stream, const wchar_t* id, const wchar_t* clsid,
                     bool optional)
{
    CString element = FormatString(L"<effect id=\"%s\"", id);
    if (clsid) element += FormatString(L" clsid=\"%s\"", clsid);
    if (optional) element += L" optional=\"1\"";
    element += L"/>";
    return document.AppendXml(stream, element);
}

CString ReplayVideoObject(int64_t window, int32_t instanceId, CString& objectId)
{
    objectId = NewObjectId(L"obj-%s-%I64u");
    CKRXMLParser2 document;
    CString text = L"<object id=\"\" type=\"video\">\n\t<bitmapinfoheader/>\n\t<params mipmaps=\"0\" deinterlace=\"0\" "
                   L"postproc=\"\" />\n\t<event />\n</object>";
    if (FAILED(document.LoadXml(text))) return text;
    document.SetAttribute(L"id", objectId);
    document.SetAttribute(L"event\\hWnd", Decimal(window));
    document.SetAttribute(L"event\\Msg", L"1052");
    document.SetAttribute(L"event\\wParam", Decimal(instanceId));
    document.GetXml(text);
    return text;
}

CString ExtraTrackGraph(const CString& head, int32_t audioBitrate, const CString& audioFormat)
{
    CString text = L"<configure>" + head +
                   L"<source type=\"graphsplitter\"/><target type=\"custom\"/><videostream><params/></videostream>"
                   L"<audiostream native=\"1\"><params copysample=\"1\" nonblocking=\"1\"/></audiostream>"
                   L"<params><event/></params><videocompressor><params/></videocompressor>"
                   L"<audiocompressor><params/></audiocompressor></configure>";
    CKRXMLParser2 document;
    if (FAILED(document.LoadXml(text))) return text;
    document.SetAttribute(L"audiocompressor\\params\\bitrate", Decimal(audioBitrate < 1 ? 32000 : audioBitrate));
    document.SetAttribute(L"audiocompressor\\format", audioFormat);
    document.GetXml(text);
    return text;
}

} // namespace outputdocs
