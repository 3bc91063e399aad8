// Outside capture-graph filters the studio creates only to learn whether they are
// installed (the engine builds them into graphs from the document's CLSID texts).
#pragma once

#include <guiddef.h>

#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_SmartCamFilter = corvix_uuid::Parse("778ABFB2-E87B-48A2-8D33-655150FCF8A4");
// Takes a depth camera's moniker through IFileSourceFilter::Load.
inline constexpr CLSID CLSID_DepthGreenScreenSource = corvix_uuid::Parse("4D8A1B18-1868-4893-9692-8ABBB161649D");
inline constexpr CLSID CLSID_Mpeg2Demultiplexer = corvix_uuid::Parse("AFB6C280-2C41-11D3-8A60-0000F81E0E4A");
// The hardware-encoder cards' transport-stream decoders.
inline constexpr CLSID CLSID_CardVideoDecoder = corvix_uuid::Parse("212690FB-83E5-4526-8FD7-74478B7939CD");
inline constexpr CLSID CLSID_CardAudioDecoder = corvix_uuid::Parse("E1F1A0B8-BEEE-490D-BA7C-066C40B5E2B9");
