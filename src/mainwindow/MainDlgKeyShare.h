// What a studio knows of the other studios on its settings key: the marker that
// tells a studio starting on the key that another runs there, the show this
// studio last read from or wrote to the key, and the copies it made of the
// shows others saved there.
#pragma once

#include <map>

#include "platform/Handles.h"
#include "platform/String.h"

struct MainDlgKeyShare {
    UniqueHandle marker;   // held while the studio runs on the key
    CString showOnKey;     // "Placements" as this studio last read or wrote it
    CString studioName;    // stored beside the show it writes: who saved it
    // The copy kept of each other studio's show, by that studio's name: a newer
    // show of the same studio replaces its older copy, which that studio itself
    // had replaced.
    std::map<CString, CString> keptByStudio;
};
