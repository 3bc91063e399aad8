// How many groups lie in one another, in the live scenes and in a document a
// caller gives, and the refusal of a change that would nest them deeper than a
// saved show can hold.
#include <msxml2.h>

#include <algorithm>
#include <map>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlacementXML.h"

namespace {

bool IsElementNamed(IXMLDOMNode* node, const wchar_t* name)
{
    DOMNodeType type = NODE_INVALID;
    BStr nodeName;
    return SUCCEEDED(node->get_nodeType(&type)) && type == NODE_ELEMENT && SUCCEEDED(node->get_nodeName(nodeName.Put())) &&
           nodeName.ToString() == name;
}

// The child elements of that name, in document order.
template <class Visit> void ForEachChildElement(IXMLDOMNode* parent, const wchar_t* name, Visit visit)
{
    ComPtr<IXMLDOMNode> child;
    if (!parent || FAILED(parent->get_firstChild(child.Put()))) return;
    while (child) {
        if (IsElementNamed(child.Get(), name) && !visit(child.Get())) return;
        ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(next.Put()))) return;
        child = next;
    }
}

// Past this the count stops: the answer is then too deep either way.
constexpr int kCountedNesting = CVideoPlacementXML::kMaxGroupNesting + 1;

int ScenesNesting(const CVideoPlaceConfig& scene, int reached);

int ItemNesting(const CVideoItem& item, int reached)
{
    const CVideoPlaceConfig* nested = NestedSceneOf(item);
    if (!nested || reached >= kCountedNesting) return 0;
    return 1 + ScenesNesting(*nested, reached + 1);
}

int ScenesNesting(const CVideoPlaceConfig& scene, int reached)
{
    int deepest = 0;
    for (const ComPtr<CVideoItem>& item : scene.m_items) deepest = std::max(deepest, ItemNesting(*item, reached));
    return deepest;
}

int PlacementNesting(IXMLDOMNode* placement, int reached);

// An item element with a "placement" child is a group; a group's "placement"
// is read only for a group, so one on another kind of item counts too, as the
// most the element could hold.
int ItemElementNesting(IXMLDOMNode* item, int reached)
{
    int deepest = 0;
    ForEachChildElement(item, L"placement", [&](IXMLDOMNode* placement) {
        deepest = reached >= kCountedNesting ? 1 : 1 + PlacementNesting(placement, reached + 1);
        return false;
    });
    return deepest;
}

int PlacementNesting(IXMLDOMNode* placement, int reached)
{
    int deepest = 0;
    ForEachChildElement(placement, L"item", [&](IXMLDOMNode* item) {
        deepest = std::max(deepest, ItemElementNesting(item, reached));
        return deepest + reached <= kCountedNesting;
    });
    return deepest;
}

} // namespace

int CVideoPlacementXML::GroupNestingOf(const CVideoItem& item)
{
    return ItemNesting(item, 0);
}

int CVideoPlacementXML::GroupNestingOfItems(const CVideoItemList& items)
{
    int deepest = 0;
    for (const ComPtr<CVideoItem>& item : items) deepest = std::max(deepest, ItemNesting(*item, 0));
    return deepest;
}

int CVideoPlacementXML::GroupNestingOfElement(IXMLDOMNode* element)
{
    return element ? PlacementNesting(element, 0) : 0;
}

int CVideoPlacementXML::GroupLevelOf(const CVideoPlaceConfig* scene) const
{
    // The deepest level each group scene is reached at from the scenes a show is
    // made of; a scene shown by no group is at level 0.
    std::map<const CVideoPlaceConfig*, int> levels;
    const auto reach = [&levels](const CVideoPlaceConfig& root) {
        std::vector<std::pair<const CVideoPlaceConfig*, int>> pending{{&root, 0}};
        while (!pending.empty()) {
            const auto [at, level] = pending.back();
            pending.pop_back();
            if (level > kCountedNesting) continue;
            for (const ComPtr<CVideoItem>& item : at->m_items) {
                const CVideoPlaceConfig* nested = NestedSceneOf(*item);
                if (!nested) continue;
                int& known = levels[nested];
                if (known >= level + 1) continue;
                known = level + 1;
                pending.emplace_back(nested, level + 1);
            }
        }
    };
    for (const ComPtr<CVideoPlaceConfig>& user : m_scenes) reach(*user);
    for (const auto& [key, keyed] : m_keyedScenes) reach(*keyed);
    const auto found = levels.find(scene);
    return found != levels.end() ? found->second : 0;
}

HRESULT CVideoPlacementXML::CheckGroupNesting(const CVideoPlaceConfig* scene, int nesting)
{
    if (nesting <= 0) return S_OK;
    const int level = GroupLevelOf(scene) + nesting;
    if (level <= kMaxGroupNesting) return S_OK;
    const CString words = FormatString(L"the groups would lie %d in one another, and a saved show holds at most %d: "
                                       L"the next start could not read it",
                                       level, kMaxGroupNesting);
    LogPrintf(L"Refused: %s", words);
    if (m_owner) m_owner->m_refusal = words;
    return E_INVALIDARG;
}
