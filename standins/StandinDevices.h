// Stand-ins of the outside device components: the DeckLink device component and
// the capture-graph filters the studio creates to see whether they are installed
// (smart-camera effect, depth-camera green-screen source, MPEG-2 demultiplexer,
// the capture cards' video and audio decoders, the Elgato capture filter), and
// the system's PCM audio compressor, which Wine lacks.
//
// Kinds: "decklink", "smartcam", "realsense", "demux", "vdec", "adec", "elgato", "pcmcompressor".
// ScriptNext(kind, "uncreatable", "1") makes creation of that kind fail with
// REGDB_E_CLASSNOTREG, as when the component is not installed.
//
// Script keys (on the record, or ScriptNext for objects created later):
//   decklink  "info:<display name>"  GetDeviceInfo's text for that device (else E_FAIL)
//             "playout"              GetPlayoutDevices' monikers: "name|display name" entries
//                                    separated by ';' (none: an empty list)
//   filters   "pins"                 pin directions, "in" or "out", comma-separated (default "out")
//   realsense "load:<path>"          Load accepts that path (others fail with E_FAIL)
//   elgato    "devices"              GetDeviceCount's answer (none: E_FAIL)
//             "record:<n>"           device n's record "name|kind|id1032|id1034|id1036|id1038|byte1041",
//                                    ids in hex (none: E_FAIL)
//             "fill:<n>"             device n's record is this character to its last byte
//             "current"              the index GetCurrentDevice writes at byte 568 (none: E_FAIL)
// Journal: "GetDeviceInfo(<display name>)", "GetPlayoutDevices()", "EnumPins()", "Load(<path>)",
// "GetDeviceCount()", "GetDeviceInfo(<n>)" (elgato), "GetCurrentDevice()".
#pragma once

#include <objbase.h>

namespace standin {
HRESULT CreateDeckLinkDevices(IUnknown* outer, REFIID iid, void** object);
// 'kind' is one of the filter kinds above.
HRESULT CreateDeviceFilter(const wchar_t* kind, IUnknown* outer, REFIID iid, void** object);
} // namespace standin
