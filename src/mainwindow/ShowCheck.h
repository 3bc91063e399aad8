// The whole show made again without the record of changes' help: a round makes
// every scene's element anew, a few scenes at a time, and compares it with the
// element kept; one that differs was changed by a road that recorded nothing,
// and is kept (and written) now. The record stays the fast road: the idle
// moment after changes writes what it names first, then asks for a round; the
// sweep asks for one every period whatever changed. The window's thread's.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class ShowCheck {
public:
    // An idle moment came after changes ('changesNoted' so far): a round is
    // owed unless the one running, or the last one, began after all of them.
    void AskAfterChanges(uint64_t changesNoted);
    // The sweep's moment: a round whatever changed.
    void AskAnyway() { m_owed = true; }
    bool Running() const { return m_running; }
    // Begins the round owed when none runs; true when one began (the caller
    // marks every scene to be made again).
    bool BeginOwed(uint64_t changesNoted);
    // The round is over. It noted the show's own values itself: 'before' and
    // 'after' are the changes noted just before and after that note.
    void End(uint64_t before, uint64_t after);

    // The road that changed a scene unrecorded, named by where its kept element
    // and the one made now part: the element there and its attribute ("item
    // type"), or the element alone when they part in its content.
    static std::wstring NameWhereTheyPart(std::wstring_view kept, std::wstring_view made);
    // True the first time a road of this name is found: each is logged once.
    bool FirstFound(const std::wstring& road) { return m_roadsFound.insert(road).second; }

private:
    bool m_running = false;
    bool m_owed = false;
    uint64_t m_begunAt = 0;        // changes noted when the running round began
    uint64_t m_checkedThrough = 0;  // changes noted before the last round began (or its own note)
    std::set<std::wstring> m_roadsFound;
};
