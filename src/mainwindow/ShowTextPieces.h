// The stored show's text as the pieces it is made of: the document up to the
// show's element, each scene's element, and the show's own values to the end.
// The pieces never change once made and refer to nothing live, so the writer's
// thread joins them while the window goes on; a scene's piece is shared with
// the scene that keeps it, not copied.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/String.h"

struct ShowTextPieces {
    using Piece = std::shared_ptr<const std::wstring>;

    std::wstring head;  // up to and with the show's start tag
    std::vector<Piece> scenes;
    std::wstring tail;  // the show's own values and its end tag

    // Splits a show document holding no scene at its start tag; false when it
    // has no show element.
    bool SplitAroundScenes(const CString& document);
    CString Join() const;
    // The same text: a scene's piece made again the same is kept, not replaced.
    bool SameTextAs(const ShowTextPieces& other) const;
};

class CVideoPlaceConfig;

// The scene's "placement" element as the whole show's document holds it, with
// the line break and indent before it; none when the scene could not be
// written whole (MainDlgPresentationText.cpp).
ShowTextPieces::Piece MakeSceneElement(CVideoPlaceConfig& scene, int format);
