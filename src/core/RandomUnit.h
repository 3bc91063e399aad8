// Random values from 0 to 1 for the shader registers of noise, transitions and
// item effects: rand() / 32767. The C runtime keeps the generator's state per
// thread, so a test that seeds it on the thread that draws gets the same
// values, and the same register texts, every run.
#pragma once

#include <cstdlib>

inline float RandomUnit() { return float(std::rand()) / 32767.0f; }
inline void SeedRandomUnit(unsigned seed) { std::srand(seed); }
