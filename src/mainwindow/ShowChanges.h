// What changed in the show since its stored text ("Placements") was last made,
// so that the next text makes again only the scenes a change touched, and when
// that next text is due: a moment after the last change, but never much later
// than the first change still unsaved, so that a studio that keeps changing
// still reaches its key.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>

class CVideoItem;
class CVideoPlaceConfig;
class CVideoSource;

// One change as the place it happened names it: a scene (at any depth: a
// group's scene touches the scenes that show the group), a source (the
// element of every item that shows it), or the whole show where no one can say.
// A change of none of them (the scene list, the view's scene) still makes the
// text due: the list and the show's own values are made at every text.
struct ShowChange {
    const CVideoPlaceConfig* scene = nullptr;
    const CVideoSource* source = nullptr;
    bool wholeShow = false;

    static ShowChange OfScene(const CVideoPlaceConfig* scene) { return {scene, nullptr, false}; }
    static ShowChange OfItem(const CVideoItem& item);
    static ShowChange OfSource(const CVideoSource* source) { return {nullptr, source, false}; }
    static ShowChange OfWholeShow() { return {nullptr, nullptr, true}; }
    static ShowChange OfSceneList() { return {}; }
    // The show's own values (the pages' presentation properties, the cameras'
    // formats) are made at every text, as the scene list is.
    static ShowChange OfShowValues() { return {}; }
    bool operator==(const ShowChange&) const = default;
};

class ShowChanges {
public:
    // How long the studio stays without a change before the text is made, and
    // how long after the first unsaved change it is made however changes go on.
    static constexpr ULONGLONG kSettleMs = 1500;
    static constexpr ULONGLONG kLongestWaitMs = 4000;
    // How long the idle moment makes scenes' elements before the window runs
    // its other messages: a show many scenes changed in (a load, the first
    // text after start) is made a few scenes at a time.
    static constexpr ULONGLONG kMakingSliceMs = 10;
    // The whole show's check waits for nobody: it makes a scene or two at a
    // time, the window's other messages going first, so the window stops no
    // longer than its other messages make it stop.
    static constexpr ULONGLONG kCheckSliceUs = 500;
    // How often every scene's element is made again in the background, a few
    // scenes at a time, whatever was recorded: a change no road told of
    // reaches the key within this long.
    static constexpr UINT kSweepPeriodMs = 120000;

    void Add(const ShowChange& change, ULONGLONG now);
    bool Pending() const { return m_pending; }
    // How many changes were noted since the studio started: the whole show's
    // check knows by it whether changes came since its last round.
    uint64_t Noted() const { return m_noted; }
    // Whether the element of this user scene must be made again: a change of it,
    // of a scene inside its groups, or of a source one of their items shows.
    bool Touches(CVideoPlaceConfig& userScene) const;
    // Whether changes came since the scenes were last told which of them to
    // make again; ToldScenes forgets where they happened (the text stays due
    // until Clear).
    bool HasUntold() const { return m_untold; }
    void ToldScenes();
    // Whether the idle moment may still make the scenes' elements a few at a
    // time at 'now': for the longest wait from its first slice, then the rest
    // is made at once (scenes changed again while they are made, a source shown
    // in every scene changed every second, would keep the text from ever being
    // put together).
    bool MaySlice(ULONGLONG now);
    void Clear();
    // After a change: true with the milliseconds from 'now' until the text is
    // due when that moment moved (the timer is set again); false when it stays
    // (a timer set again would start its wait anew, and changes that come
    // faster than it would hold the text back for ever).
    bool MoveDue(ULONGLONG now, UINT& delay);

private:
    std::set<const CVideoPlaceConfig*> m_scenes;
    std::set<const CVideoSource*> m_sources;
    bool m_wholeShow = false;
    bool m_pending = false;
    bool m_untold = false;
    uint64_t m_noted = 0;
    ULONGLONG m_firstPending = 0;
    ULONGLONG m_dueAt = 0;
    ULONGLONG m_slicingSince = 0;
};
