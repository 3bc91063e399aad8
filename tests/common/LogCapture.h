// Captures what the log writers send to the wide standard-error stream while it lives.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

class LogCapture {
public:
    LogCapture() : m_previous(std::wcerr.rdbuf(m_captured.rdbuf())) {}
    ~LogCapture() { std::wcerr.rdbuf(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::wstring Text() const { return m_captured.str(); }

private:
    std::wostringstream m_captured;
    std::wstreambuf* m_previous;
};
