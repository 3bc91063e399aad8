// The one GDI+ start of the process, shared by everything that decodes or draws
// pictures through it.
#pragma once

// Starts GDI+ on first use (version 1, its own background thread, no debug
// callback); true while it runs. False once it was shut down for good, and
// when the start fails (a later call tries again). Any thread.
bool EnsureGdiplusStarted();
// Ends GDI+ at process shut-down; no later call starts it again.
void ShutdownGdiplusForGood();
