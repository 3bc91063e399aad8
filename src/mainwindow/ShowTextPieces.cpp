#include "mainwindow/ShowTextPieces.h"

#include <string_view>

bool ShowTextPieces::SplitAroundScenes(const CString& document)
{
    const std::wstring_view text(document.GetString(), size_t(document.GetLength()));
    const size_t root = text.find(L"<configuration");
    const size_t end = root == text.npos ? text.npos : text.find(L'>', root);
    if (end == text.npos) return false;
    if (text[end - 1] == L'/') {
        // An empty show's element is opened and closed around its scenes.
        head = std::wstring(text.substr(0, end - 1)) + L">";
        tail = L"</configuration>" + std::wstring(text.substr(end + 1));
    } else {
        head = std::wstring(text.substr(0, end + 1));
        tail = std::wstring(text.substr(end + 1));
    }
    return true;
}

void ShowTextPieces::Join(CString& text) const
{
    size_t length = head.size() + tail.size();
    for (const Piece& scene : scenes) length += scene->size();
    std::wstring& out = text.Str();
    out.clear();
    out.reserve(length);
    out += head;
    for (const Piece& scene : scenes) out += *scene;
    out += tail;
}

bool ShowTextPieces::SameTextAs(const ShowTextPieces& other) const
{
    return scenes == other.scenes && head == other.head && tail == other.tail;
}
