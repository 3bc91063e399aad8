// Refreshes of a source's scenes asked on other threads (a page sizing itself
// on its browser's thread, without pause): each source is kept once until the
// window's thread runs them, all those that come before it in one carried call,
// so a page that never stops resizing cannot flood the window.
#pragma once

class CCorvixMavrenDlg;
class CVideoSource;

namespace carried_refreshes {

// Any thread: keeps the source for the window's next carried call, and carries
// one unless one is on its way.
void Carry(CCorvixMavrenDlg& window, CVideoSource& source);
// The window's end: what waits for it is let go.
void Forget(CCorvixMavrenDlg& window);

} // namespace carried_refreshes
