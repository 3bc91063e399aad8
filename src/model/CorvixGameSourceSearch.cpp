// Which hooked game or window a game-capture description wants.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "model/CorvixGameSourceXML.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr wchar_t kSkypeImage[] = L"skype.exe";
constexpr wchar_t kSkypeWindowFilter[] = L"class:TLiveConversation";
constexpr int32_t kSkypeRenderFix = 2;

CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

bool PatternMatches(const CString& text, const CString& pattern, bool wildcard)
{
    return wildcard ? WildcardMatch(text, pattern) : text == pattern;
}

// The description's element attributes that steer a search.
struct GameWish {
    GameImagePatterns patterns;
    CString skypeProfile;
    bool searchRelated = true;
    CString relatedParent;
    int32_t renderFix = 0;

    // The attributes of the description's element, read where its record was.
    void Read(CXMLSerializeContext& element)
    {
        CString imageName, renderFixText;
        element.ExchangeField(L"imagename", imageName, L"");
        element.ExchangeField(L"skypeprofile", skypeProfile, L"");
        CString relatedText;
        element.ExchangeField(L"searchrelated", relatedText, L"1");
        element.ExchangeField(L"relatedparent", relatedParent, L"");
        element.ExchangeField(L"gsrenderfix", renderFixText, L"0");
        patterns.Parse(imageName);
        searchRelated = _wtoi(relatedText) != 0;
        relatedParent.MakeLower();
        renderFix = _wtoi(renderFixText);
    }
};

// A process whose image is the related parent, with a record of score 0 below it.
bool DescendsFromRelatedParent(DWORD process, const CString& relatedParent, GameSearchProcesses& processes)
{
    for (const auto& [id, image] : processes.Images())
        if (image == relatedParent && IsProcessDescendant(process, id, processes.Parents())) return true;
    return false;
}

} // namespace

CString GameSearchProcesses::ImagePath(DWORD process)
{
    CString path;
    GetProcessImageFileName(process, path);
    return path;
}

const ProcessParents& GameSearchProcesses::Parents()
{
    if (!m_parents) m_parents.emplace().Take();
    return *m_parents;
}

const ProcessImages& GameSearchProcesses::Images()
{
    if (!m_images) SnapshotProcessImages(m_images.emplace());
    return *m_images;
}

std::vector<DWORD> GameSearchProcesses::SkypeProcesses(const CString& profile)
{
    SkypeWindowSearch search;
    search.profile = profile;
    EnumWindows(&FindSkypeProfileWindows, reinterpret_cast<LPARAM>(&search));
    return search.processes;
}

void GameImagePatterns::Parse(const CString& imageName)
{
    fullPaths.clear();
    fileNames.clear();
    wildcards.clear();
    if (imageName.IsEmpty()) return;
    std::vector<CString> pieces;
    SplitToVector(pieces, imageName, L'|');
    for (CString& pattern : pieces) {
        pattern.MakeLower();
        const bool wildcard = pattern.FindOneOf(L"?*") >= 0;
        if (pattern.Find(L'\\') < 0) {
            fullPaths.emplace_back();
            fileNames.push_back(pattern);
        } else {
            fullPaths.push_back(pattern);
            fileNames.push_back(wildcard ? CString() : FileNameOf(pattern));
        }
        wildcards.push_back(wildcard);
    }
}

int MatchImagePatterns(const CString& imagePath, const GameImagePatterns& patterns)
{
    const CString fileName = FileNameOf(imagePath);
    int best = 0;
    for (size_t i = 0; i < patterns.fullPaths.size(); ++i) {
        const CString& full = patterns.fullPaths[i];
        const CString& name = patterns.fileNames[i];
        const bool wildcard = patterns.wildcards[i];
        int score = 0;
        if (!full.IsEmpty() && PatternMatches(imagePath, full, wildcard)) score = kScoreImage;
        else if (!name.IsEmpty() && PatternMatches(fileName, name, wildcard))
            score = full.IsEmpty() ? kScoreImage : kScoreFileName;
        best = std::max(best, score);
    }
    return best;
}

BOOL CALLBACK FindSkypeProfileWindows(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<SkypeWindowSearch*>(context);
    wchar_t className[101] = {};
    GetClassNameW(window, className, int(std::size(className)));
    if (wcscmp(className, L"tSkMainForm") != 0) return TRUE;
    CString title;
    const int length = GetWindowTextLengthW(window);
    GetWindowTextW(window, title.GetBufferSetLength(length + 1), length + 1);
    title.ReleaseBuffer();
    const int dash = title.Find(L'-');
    if (!StringStartsWith(title, L"Skype") || dash < 0) return TRUE;
    CString profile = title.Mid(dash + 1);
    profile.TrimRight(L" ");
    profile.TrimLeft(L" ");
    if (profile == search.profile) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        search.processes.push_back(process);
    }
    return TRUE;
}

int CCorvixGameSourceXML::FindGameSource(const wchar_t* description, CCorvixGameSourceXML_src& found,
                                         int32_t& renderFix, CString& windowFilter, DWORD preferred) const
{
    GameSearchProcesses processes;
    return FindGameSource(description, found, renderFix, windowFilter, preferred, processes);
}

int CCorvixGameSourceXML::FindGameSource(const wchar_t* description, CCorvixGameSourceXML_src& found,
                                         int32_t& renderFix, CString& windowFilter, DWORD preferred,
                                         GameSearchProcesses& processes) const
{
    CXMLSerializeContext context(1, 0);
    if (!description || !context.Load(description, false)) return 0;
    CXMLSerializeContext src = context.Child(L"src");
    if (!src.GetNode()) return 0;
    CCorvixGameSourceXML_src wanted;
    src.ExchangeObject(wanted);
    GameWish wish;
    wish.Read(src);

    std::vector<DWORD> skypeProcesses;
    if (!wish.skypeProfile.IsEmpty()) skypeProcesses = processes.SkypeProcesses(wish.skypeProfile);

    int best = 0;
    for (const CCorvixGameSourceXML_src& record : m_sources) {
        CString image = processes.ImagePath(record.m_pid);
        image.MakeLower();
        const CString fileName = FileNameOf(image);
        int score = MatchImagePatterns(image, wish.patterns);
        if (record.m_pid == wanted.m_pid && (score > 0 || wish.patterns.Empty())) score += kScorePid;
        if (wish.searchRelated) {
            if (preferred != 0) {
                if (IsProcessDescendant(record.m_pid, preferred, processes.Parents())) score += kScoreRelated;
            } else if (!wish.relatedParent.IsEmpty()) {
                if (score > 0) score += kScoreRelated;
                else if (DescendsFromRelatedParent(record.m_pid, wish.relatedParent, processes)) score = kScoreRelated;
            }
        }
        if (score == 0) continue;
        if (!wish.skypeProfile.IsEmpty() && fileName == kSkypeImage &&
            std::find(skypeProcesses.begin(), skypeProcesses.end(), record.m_pid) == skypeProcesses.end())
            continue;
        if (record.m_gapiType == wanted.m_gapiType) {
            score += kScoreGapiType;
            if (record.m_handle == wanted.m_handle) score += kScoreHandle;
        } else if (wanted.m_gapiType.IsEmpty() && record.m_handle == wanted.m_handle) {
            score += kScoreHandle;
        }
        if (score <= best) continue;  // ties keep the earlier record
        best = score;
        found = record;
        const bool skype = fileName == kSkypeImage;
        renderFix = skype ? kSkypeRenderFix : 0;
        windowFilter = skype ? CString(kSkypeWindowFilter) : CString();
    }
    if (renderFix == 0) renderFix = wish.renderFix;
    return best;
}

HRESULT CCorvixGameSourceXML::FindWindowSource(const wchar_t* description, CCorvixGameSourceXML_src& found,
                                               uint32_t& frameTs) const
{
    CKRXMLParser2 xml;
    const HRESULT parsed = xml.LoadXml(description ? description : L"");
    if (FAILED(parsed)) return parsed;
    const int64_t window = _wcstoi64(xml.GetAttributeValue(L"hwnd", L"0"), nullptr, 10);
    const int32_t client = _wtoi(xml.GetAttributeValue(L"wclient", L"0"));
    if (window == 0 || client == 0 || m_sources.empty()) return S_FALSE;
    const CCorvixGameSourceXML_src* latest = nullptr;
    for (const CCorvixGameSourceXML_src& record : m_sources)
        if (int64_t(record.m_hwnd) == window && (!latest || record.m_lastFrameTs >= latest->m_lastFrameTs))
            latest = &record;
    if (!latest) return S_FALSE;
    found = *latest;
    frameTs = latest->m_lastFrameTs;
    return S_OK;
}
