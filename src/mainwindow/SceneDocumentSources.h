// CSceneDocumentSources: which sources the items of a scene document show. The
// items a document brings name their sources by id; a source the show runs
// under that id goes on running and takes the document's settings, unless the
// two are not the same content: another device, another kind of source, a
// group that would hold itself, or a source the user shows outside the scene
// that the document would point elsewhere or resize. Then the document's
// source stays a source of its own, under an id of its own.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "mainwindow/SourceMatcher.h"
#include "platform/ComPtr.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

class CVideoPlacementXML;

class CSceneDocumentSources {
public:
    // Knows the sources the show runs, and which of them are shown outside
    // 'scene' and its groups: call it before the scene's items leave.
    CSceneDocumentSources(CVideoPlacementXML& scenes, CVideoPlaceConfig& scene);
    ~CSceneDocumentSources();
    CSceneDocumentSources(const CSceneDocumentSources&) = delete;
    CSceneDocumentSources& operator=(const CSceneDocumentSources&) = delete;

    // Gives the items the document read into 'scene', and those of its groups
    // at any depth, their sources: items of one id in the document show one
    // source, which becomes the running source of that id where it may. A group
    // that became a running group shows the running group's items.
    void Match(CVideoPlaceConfig& scene);
    // The running sources in use whose settings the document changed.
    const std::vector<ComPtr<CVideoSource>>& Refreshed() const { return m_refreshed; }

private:
    class SettingsText;
    // The running source 'source' (an item of 'scene' shows it) becomes, or
    // none when the document's source stays its own.
    CVideoSource* MatchRunning(CVideoSource& source, const CVideoPlaceConfig& scene);
    bool MayBecome(const CVideoSource& source, const CVideoSource& running, const CVideoPlaceConfig& scene) const;
    CVideoSource* Become(CVideoSource& source, CVideoSource& running);

    CSourceMatcher m_known;                       // the running sources, then the document's own
    std::set<const CVideoSource*> m_running;      // the sources the show ran before the document
    std::set<const CVideoSource*> m_userShows;    // those shown outside the scene and its groups
    std::set<const CVideoSource*> m_sceneShows;   // those the scene and its groups showed
    std::vector<ComPtr<CVideoSource>> m_refreshed;
    std::unique_ptr<SettingsText> m_settings;
};
