// When a write a client made before its studio's window existed takes effect
// (CCorvixMavrenDlg::MomentOfEarlyWrite says which, for a name).
#pragma once

enum class EarlyWriteMoment {
    kBeforeWindow,  // a setting of the process's own (its log): before the window is made
    kWindowMade,    // as the window is made, before its start-up reads it
    kShowLoaded,    // what the show holds: once start-up loaded the show, which would replace it
};
