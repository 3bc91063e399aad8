// The main window's audio state.
#pragma once

#include "mainwindow/BackgroundWorker.h"

struct MainDlgAudio {
    CBackgroundWorker soundWorker;  // made at start-up, stopped at destruction
};
