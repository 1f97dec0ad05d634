/*
 * Writes a Rect to the given stream as "Rect(x, y, width, height)".
 */
#include "graphics/Rect.h"

#include <ostream>

namespace Quor {

void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << "Rect(" << rect.mX << ", " << rect.mY << ", " << rect.mWidth << ", " << rect.mHeight << ")";
}

} // namespace Quor
