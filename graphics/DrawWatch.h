// A listener told of each text and picture the drawing contexts put down while one is set: what
// a reader of the screen takes in (the words, the picture drawn, where it stands), without the
// pixels. Off by default; one listener at a time, on the drawing thread.
#pragma once

#include <functional>
#include <string>

#include "graphics/Rect.h"

namespace Quor {

class Graphics;
class Image;

class DrawWatch {
public:
    // One text or picture as drawn: the text (empty for a picture) or the picture, and its
    // rectangle on the destination; for a part of a picture drawn alone, the part (else empty).
    struct Drawn {
        std::string mText;
        const Image* mImage = nullptr;
        Rect mRect;
        Rect mPart;
    };
    using Listener = std::function<void(const Drawn&)>;

    // From now on each text and picture drawn goes to theListener; an empty one stops it. Parts of
    // pictures (a tile cut from a picture) are told too when theParts is set.
    static void Set(Listener theListener, bool theParts = false);
    static bool Active() { return sOn; }

    // Called by the drawing context before it writes theString with its baseline at (theX, theY),
    // or draws theImage whole with its corner at (theX, theY), in its own coordinates. What the
    // clip cuts away whole is not seen, nor a text written under a scale (growing in or out).
    static void Text(Graphics& g, const std::string& theString, int theX, int theY);
    static void Picture(Graphics& g, const Image* theImage, int theX, int theY);
    // Called for a text a picture carries, in the box thePlace of the destination.
    static void TextIn(Graphics& g, const std::string& theString, const Rect& thePlace);
    // Called before it draws the part theSrcRect of theImage with its corner at (theX, theY).
    static void Part(Graphics& g, const Image* theImage, int theX, int theY, const Rect& theSrcRect);

private:
    static bool sOn;
    static bool sParts;
};

} // namespace Quor
