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
    // The whole text into 'text', whose buffer is kept when it is big enough:
    // a show's text of megabytes costs no new memory each time it is made.
    void Join(CString& text) const;
    // The same text: a scene's piece made again the same is kept, not replaced.
    bool SameTextAs(const ShowTextPieces& other) const;
};

class CVideoPlaceConfig;
class SliceDeadline;

// The scene's "placement" element as the whole show's document holds it, with
// the line break and indent before it; none when the scene could not be
// written whole (MainDlgPresentationText.cpp). What it took is kept on the scene.
ShowTextPieces::Piece MakeSceneElement(CVideoPlaceConfig& scene, int format);
// Whether a slice of the window's work that made a scene already ends before
// this one: its time is over, or the scene took longer last time than is left.
bool NoTimeLeftFor(const CVideoPlaceConfig& scene, const SliceDeadline& deadline, bool madeOne);
