// CRuntimeClass: the record by which a window class is made at run time, from
// its name, without the maker knowing the class: its name and its factory.
#pragma once

#include <memory>

class CWnd;

struct CRuntimeClass {
    const wchar_t* className;
    std::unique_ptr<CWnd> (*factory)();

    // A new object of the class, not yet a window; null without a factory.
    std::unique_ptr<CWnd> CreateObject() const { return factory ? factory() : nullptr; }
};
