// Freed memory kept and filled, as a debug heap keeps it: while a quarantine
// lives, every block the test program frees through operator delete is filled
// with 0xDD and not given back, so that a frame still using a deleted object
// reads the fill (its virtual calls and pointers fault) instead of what happened
// to be left there. A program that uses it lists FreedMemoryQuarantine.cpp among
// its sources: that file replaces the program's operator new and delete.
#pragma once

class FreedMemoryQuarantine {
public:
    FreedMemoryQuarantine();
    // Gives back what was kept.
    ~FreedMemoryQuarantine();
    FreedMemoryQuarantine(const FreedMemoryQuarantine&) = delete;
    FreedMemoryQuarantine& operator=(const FreedMemoryQuarantine&) = delete;

    // The kept blocks whose fill changed: a frame that still wrote into a
    // deleted object (a write alone does not fault).
    static size_t WrittenAfterFree();
};
