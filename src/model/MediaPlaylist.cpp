#include "model/MediaPlaylist.h"

#include <algorithm>

#include "core/StringHelpers.h"

void ParseCuePointList(std::vector<MediaCuePoint>& cues, const wchar_t* text)
{
    cues.clear();
    std::vector<CString> pieces;
    SplitToVector(pieces, text, L',');
    for (CString& piece : pieces) {
        if (piece.IsEmpty()) continue;
        MediaCuePoint cue;
        static const wchar_t kKinds[] = L"prsc";
        if (const wchar_t* kind = wcschr(kKinds, piece[piece.GetLength() - 1])) {
            cue.kind = int32_t(kind - kKinds);
            piece = piece.Left(piece.GetLength() - 1);
        }
        cue.time = ParseInt64(piece);
        cues.push_back(cue);
    }
    std::stable_sort(cues.begin(), cues.end(), [](const MediaCuePoint& a, const MediaCuePoint& b) { return a.time < b.time; });
}

bool ParseFilePlaylistEntry(FilePlaylistEntry& entry, const wchar_t* text)
{
    std::vector<CString> fields;
    SplitToVector(fields, text, L'*');
    if (fields.size() < 10) return false;
    entry = FilePlaylistEntry();
    entry.path = fields[0];
    entry.extra = fields[1];
    entry.enabled = int32_t(ParseLong(fields[2]));
    CString duration, repeat;
    SplitAtChar(duration, repeat, fields[3], L',');
    entry.duration = std::max<int64_t>(0, ParseInt64(duration));
    repeat.Trim();
    entry.repeat = repeat.IsEmpty() ? 1 : int32_t(ParseLong(repeat));
    entry.volume = std::clamp<int32_t>(int32_t(ParseLong(fields[4])), 0, 100);
    entry.deinterlace = int32_t(ParseLong(fields[5]));
    entry.inPoint = ParseInt64(fields[6]);
    entry.outPoint = ParseInt64(fields[7]);
    entry.cuePoints = fields[8];
    entry.name = fields[9];
    return true;
}

void FormatFilePlaylistEntry(CString& text, const FilePlaylistEntry& entry)
{
    CString repeat;
    if (entry.repeat != 1) repeat.Format(L",%d", entry.repeat);
    text.Format(L"%s*%s*%d*%I64d%s*%d*%d*%I64d*%I64d*%s*%s", entry.path, entry.extra, entry.enabled, entry.duration,
                repeat, entry.volume, entry.deinterlace, entry.inPoint, entry.outPoint, entry.cuePoints, entry.name);
}
