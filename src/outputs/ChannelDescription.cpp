#include "outputs/ChannelDescription.h"

#include <variant>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "platform/HResult.h"

namespace {

using Desc = CChannelDescription;

// What a value read below its bound becomes.
enum class Bound {
    kNone,
    kDefaultBelowOne,  // below 1: the default
    kZeroIfNegative,   // below 0: 0
};

struct ChannelRow {
    const wchar_t* path;
    const wchar_t* defaultValue;
    std::variant<CString Desc::*, int32_t Desc::*, uint32_t Desc::*, int64_t Desc::*, uint64_t Desc::*> field;
    Bound bound = Bound::kNone;
    bool Desc::*present = nullptr;  // set when the attribute is there, even empty
};

const ChannelRow kRows[] = {
    {L"name", L"", &Desc::name},
    {L"rtmpUrl", L"", &Desc::rtmpUrl},
    {L"streamName", L"", &Desc::streamName},
    {L"file", L"", &Desc::file},
    {L"filetype", L"flv", &Desc::fileType},
    {L"extraConfig", L"", &Desc::extraConfig},
    {L"view", L"", &Desc::view, Bound::kNone, &Desc::hasView},
    {L"videoitem", L"", &Desc::videoItem, Bound::kNone, &Desc::hasVideoItem},
    {L"videoitemsource", L"", &Desc::videoItemSource, Bound::kNone, &Desc::hasVideoItemSource},
    {L"scene", L"", &Desc::scene, Bound::kNone, &Desc::hasScene},
    {L"replaytime", L"0", &Desc::replayTime},
    {L"run", L"1", &Desc::run},
    {L"configuration\\ctxshareid", L"", &Desc::ctxShareId},
    {L"configuration\\priority", L"", &Desc::priority, Bound::kNone, &Desc::hasPriority},
    {L"configuration\\video\\codec", L"libx264ext", &Desc::videoCodec},
    {L"configuration\\video\\hwcodec", L"", &Desc::hwCodec},
    {L"configuration\\video\\width", L"0", &Desc::width},
    {L"configuration\\video\\height", L"0", &Desc::height},
    {L"configuration\\video\\mipmap", L"0", &Desc::mipmap},
    {L"configuration\\video\\aspectmode", L"smart", &Desc::aspectMode},
    {L"configuration\\video\\noise", L"0", &Desc::noise},
    {L"configuration\\video\\biCompression", L"0", &Desc::biCompression},
    {L"configuration\\video\\biBitCount", L"0", &Desc::biBitCount},
    {L"configuration\\video\\ConvMethod", L"0", &Desc::convMethod},
    {L"configuration\\video\\OutArgb", L"0", &Desc::outArgb},
    {L"configuration\\video\\OutPremul", L"1", &Desc::outPremul},
    {L"configuration\\video\\frametime", L"0", &Desc::frameTime},
    {L"configuration\\video\\frametimemode", L"1", &Desc::frameTimeMode},
    {L"configuration\\video\\frametimemodereset", L"0", &Desc::frameTimeModeReset},
    {L"configuration\\video\\bitrate", L"400000", &Desc::bitrate, Bound::kDefaultBelowOne},
    {L"configuration\\video\\keyfrrate", L"4", &Desc::keyFrameRate, Bound::kDefaultBelowOne},
    {L"configuration\\video\\pad\\color", L"4278190080", &Desc::padColor},
    {L"configuration\\video\\pad\\left", L"0", &Desc::padLeft, Bound::kZeroIfNegative},
    {L"configuration\\video\\pad\\top", L"0", &Desc::padTop, Bound::kZeroIfNegative},
    {L"configuration\\video\\pad\\right", L"0", &Desc::padRight, Bound::kZeroIfNegative},
    {L"configuration\\video\\pad\\bottom", L"0", &Desc::padBottom, Bound::kZeroIfNegative},
    {L"configuration\\audio\\codec", L"", &Desc::audioCodec},
    {L"configuration\\audio\\bitrate", L"32000", &Desc::audioBitrate, Bound::kDefaultBelowOne},
    {L"configuration\\audio\\format", L"0", &Desc::audioFormat},
    {L"configuration\\audio\\enable", L"0", &Desc::audioEnable},
    {L"configuration\\audio\\sounddev", L"0", &Desc::soundDevice},
    {L"configuration\\audio\\multitrack", L"0", &Desc::multitrack},
};

template <class Number> Number Bounded(Number value, const ChannelRow& row)
{
    if (row.bound == Bound::kDefaultBelowOne && value < 1) return Number(ParseInt64(row.defaultValue));
    if (row.bound == Bound::kZeroIfNegative && value < 0) return 0;
    return value;
}

} // namespace

int32_t CChannelDescription::ViewIndex() const { return int32_t(ParseLong(view)); }

HRESULT CChannelDescription::Read(CKRXMLParser2& document, const wchar_t* prefix, SIZE outputSize)
{
    const CString base(prefix ? prefix : L"");
    for (const ChannelRow& row : kRows) {
        CString text;
        const HRESULT read = document.GetAttribute(base + row.path, text, row.defaultValue);
        RETURN_IF_FAILED(read);
        if (row.present) this->*row.present = read == S_OK;
        // An empty number reads as 0, as the C library reads it.
        std::visit([&](auto member) {
            using Field = std::remove_reference_t<decltype(this->*member)>;
            if constexpr (std::is_same_v<Field, CString>)
                this->*member = text;
            else if constexpr (std::is_same_v<Field, uint64_t>)
                this->*member = Bounded(Field(ParseUInt64(text)), row);
            else if constexpr (std::is_same_v<Field, int64_t>)
                this->*member = Bounded(Field(ParseInt64(text)), row);
            else if constexpr (std::is_same_v<Field, uint32_t>)
                this->*member = Bounded(Field(ParseULong(text)), row);
            else
                this->*member = Bounded(Field(ParseLong(text)), row);
        }, row.field);
    }
    if (width < 1 || height < 1) {
        width = outputSize.cx;
        height = outputSize.cy;
    }
    RETURN_HR_IF(E_INVALIDARG, width > kMaxFrameSide || height > kMaxFrameSide);
    return S_OK;
}

HRESULT CChannelDescription::Load(const wchar_t* text, SIZE outputSize)
{
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(text ? text : L""));
    return Read(document, L"", outputSize);
}

HRESULT CChannelDescription::CheckStart() const
{
    RETURN_HR_IF(E_INVALIDARG, name.IsEmpty());
    RETURN_HR_IF(E_INVALIDARG, hasView && ViewIndex() < 0);
    return S_OK;
}
