// The media file playlist of a source: which entry "item" names, moving on to the
// next entry or repetition, and copying an entry's playback values in and out.
#include <algorithm>

#include "core/StringHelpers.h"
#include "model/VideoSourcePlace.h"

namespace {

// Types whose playlist advances: files, pictures, movies, pages, models, presentations.
bool PlaysFileList(uint32_t type)
{
    return type == 1 || type == 4 || type == 6 || type == 8 || type == 9 || type == 10;
}

// The first two '*' fields of "item" (missing ones empty) and the third as the repetition.
void SplitCurrentItem(const CString& item, CString& path, CString& extra, int32_t& repetition)
{
    std::vector<CString> fields;
    SplitToVector(fields, item, L'*');
    path = fields.size() > 0 ? fields[0] : CString();
    extra = fields.size() > 1 ? fields[1] : CString();
    repetition = fields.size() > 2 ? std::max<int32_t>(0, int32_t(ParseLong(fields[2]))) : 0;
}

} // namespace

void CVideoSourcePlace::FormatFileList()
{
    CString list, entryText;
    for (const FilePlaylistEntry& entry : m_fileList) {
        FormatFilePlaylistEntry(entryText, entry);
        if (!list.IsEmpty()) list += L'|';
        list += entryText;
    }
    m_filePlaylist = list;
}

int CVideoSourcePlace::FindCurrentFileEntry(int32_t& repetition) const
{
    CString path, extra;
    int32_t current = 0;
    SplitCurrentItem(m_item, path, extra, current);
    for (size_t index = 0; index < m_fileList.size(); ++index) {
        if (m_fileList[index].path == path && m_fileList[index].extra == extra) {
            repetition = current;
            return int(index);
        }
    }
    repetition = 0;
    return -1;
}

int CVideoSourcePlace::SelectFileEntry(size_t index, int32_t repetition)
{
    if (index >= m_fileList.size()) return 0;  // callers pass indexes from scripts too
    const FilePlaylistEntry& entry = m_fileList[index];
    CString path, extra;
    int32_t current = 0;
    SplitCurrentItem(m_item, path, extra, current);
    if (entry.path != path || entry.extra != extra) {
        m_inPoint = entry.inPoint;
        m_outPoint = entry.outPoint;
        m_cuePoints = entry.cuePoints;
        m_fDeinterlace = entry.deinterlace;
        ParseCuePoints();
    }
    if (repetition >= 1)
        m_item.Format(L"%s*%s*%d", entry.path, entry.extra, repetition);
    else
        m_item.Format(L"%s*%s", entry.path, entry.extra);
    m_type = 1;
    return entry.path != path ? 1 : 0;
}

int CVideoSourcePlace::PlayNextFileEntry()
{
    if (!PlaysFileList(m_type) || m_fileList.empty()) return 0;
    auto outcome = [this](size_t index, int32_t repetition) { return SelectFileEntry(index, repetition) ? 1 : 2; };
    int32_t repetition = 0;
    const int current = FindCurrentFileEntry(repetition);
    if (current >= 0) {
        const int32_t next = int32_t((uint32_t(repetition) + 1) & 0x7FFFFFFFu);
        const int32_t repeat = m_fileList[size_t(current)].repeat;
        if (repeat == 0 || (repeat > 0 && repeat > next)) return outcome(size_t(current), next);
    }
    for (size_t index = size_t(current + 1); index < m_fileList.size(); ++index)
        if (m_fileList[index].enabled & 1) return outcome(index, 0);
    return 0;
}

int CVideoSourcePlace::PlayFirstFileEntry()
{
    for (size_t index = 0; index < m_fileList.size(); ++index)
        if (m_fileList[index].enabled & 1) return SelectFileEntry(index, 0) ? 1 : 2;
    return 0;
}

void CVideoSourcePlace::StoreCurrentFileEntry()
{
    int32_t repetition = 0;
    const int current = FindCurrentFileEntry(repetition);
    if (current >= 0) {
        FilePlaylistEntry& entry = m_fileList[size_t(current)];
        entry.inPoint = m_inPoint;
        entry.outPoint = m_outPoint;
        entry.cuePoints = m_cuePoints;
        entry.deinterlace = m_fDeinterlace;
    }
    FormatFileList();
}

int CVideoSourcePlace::LoadCurrentFileEntry()
{
    int32_t repetition = 0;
    const int current = FindCurrentFileEntry(repetition);
    if (current < 0) return current;
    const FilePlaylistEntry& entry = m_fileList[size_t(current)];
    m_inPoint = entry.inPoint;
    m_outPoint = entry.outPoint;
    m_cuePoints = entry.cuePoints;
    m_fDeinterlace = entry.deinterlace;
    return ParseCuePoints();
}

bool CVideoSourcePlace::GetCurrentEntryVolume(int32_t& percentage) const
{
    int32_t repetition = 0;
    const int current = FindCurrentFileEntry(repetition);
    if (current < 0) return false;
    percentage = m_fileList[size_t(current)].volume;
    return true;
}

int CVideoSourcePlace::ParseCuePoints()
{
    ParseCuePointList(m_cueList, m_cuePoints);
    return int(m_cueList.size());
}
