// What every test file includes: GoogleTest, and readable output for our strings.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/String.h"

void PrintTo(const CString& text, std::ostream* out);

// Lets a CString stand in an assertion's message.
std::ostream& operator<<(std::ostream& out, const CString& text);
