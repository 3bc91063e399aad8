// The system version flags that start-up derives once and the main window and
// the sources read: Windows 8 or later (6.2 and up), Windows 10 or later.
#pragma once

struct SystemVersionFlags {
    bool windows8;
    bool windows10;
};

// The process's flags; taken from the system version on first use.
SystemVersionFlags& ProcessVersionFlags();
