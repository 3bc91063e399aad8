// What a studio knows of the other studios on its settings key: the marker that
// tells a studio starting on the key that another runs there, the show this
// studio last read from or wrote to the key, and the copies it made of the
// shows others saved there.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "mainwindow/ShowTextPieces.h"
#include "platform/Handles.h"
#include "platform/String.h"

struct MainDlgKeyShare {
    UniqueHandle marker;   // held while the studio runs on the key
    // Under the writer's lock (ShowKeyWriter): "Placements" as this studio last
    // read or wrote it.
    CString showOnKey;
    // Under the writer's lock, written at start before the writer runs: the
    // text of the default show a studio that found no show on the key started
    // with, until its first write. Made again unchanged, it is nothing of this
    // studio's to write over a show another studio saved since.
    CString showAsStarted;
    // Written under the writer's lock, read by the window's thread: how many
    // writes of the show in a row failed; while any did, the show is sent
    // again with the next save however unchanged.
    std::atomic<uint32_t> failedShowWrites{0};
    // The window's thread: each text the studio makes has the next number; the
    // text last sent to the key (handed to the writer, or written) and its
    // number tell a save whether the show changed without comparing the texts.
    // None sent in pieces (the text read at start) is compared by the writer.
    uint64_t textVersion = 0;
    uint64_t versionSent = 0;
    std::shared_ptr<const ShowTextPieces> piecesSent;
    CString studioName;    // stored beside the show it writes: who saved it
    // The copy kept of each other studio's show, by that studio's name: a newer
    // show of the same studio replaces its older copy, which that studio itself
    // had replaced.
    std::map<CString, CString> keptByStudio;
};
