/*
 * Reads the screen by drawing it whole while DrawWatch hands each drawn text and picture to
 * mShown, then answers area and prefix queries from that record. Each Read replaces the record, so
 * the queries see only the latest drawing.
 */
#include "tests/desktop/ScreenReader.h"

#include "app/QuorAppBase.h"
#include "display/DDInterface.h"
#include "graphics/Rect.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace xdesk {

namespace {

// Edges may touch: inner at x 10, width 5 fits outer at x 0, width 15.
bool Within(const Quor::Rect& inner, const Quor::Rect& outer)
{
    return inner.mX >= outer.mX && inner.mY >= outer.mY && inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
           inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
}

} // namespace

bool ScreenReader::DrawWhole(Quor::QuorAppBase& app)
{
    if (app.mWidgetManager == nullptr || app.mDdInterface == nullptr || app.mDdInterface->GetScreenImage() == nullptr)
        return false;
    // Every widget is marked dirty so all draw, not only those that changed.
    app.mWidgetManager->SetAllDirty();
    // The flag is raised for the draw and then put back as it was.
    const bool drawing = app.mIsDrawing;
    app.mIsDrawing = true;
    app.mWidgetManager->DrawScreen();
    app.mIsDrawing = drawing;
    return true;
}

bool ScreenReader::Read()
{
    mShown.clear();
    Quor::DrawWatch::Set([this](const Drawn& drawn) { mShown.push_back(drawn); });
    const bool drawn = DrawWhole(mApp);
    // The watcher is cleared even when nothing was drawn, so later draws are not recorded.
    Quor::DrawWatch::Set({});
    return drawn;
}

std::vector<ScreenReader::Drawn> ScreenReader::TextsIn(const Quor::Rect& area) const
{
    std::vector<Drawn> texts;
    for (const Drawn& drawn : mShown)
        if (!drawn.mText.empty() && Within(drawn.mRect, area))
            texts.push_back(drawn);
    // Texts at the same point keep their drawing order.
    std::stable_sort(texts.begin(), texts.end(), [](const Drawn& a, const Drawn& b) {
        return a.mRect.mY != b.mRect.mY ? a.mRect.mY < b.mRect.mY : a.mRect.mX < b.mRect.mX;
    });
    return texts;
}

std::vector<ScreenReader::Drawn> ScreenReader::PicturesIn(const Quor::Rect& area) const
{
    std::vector<Drawn> pictures;
    for (const Drawn& drawn : mShown)
        if (drawn.mImage != nullptr && area.Contains(drawn.mRect.mX, drawn.mRect.mY))
            pictures.push_back(drawn);
    return pictures;
}

std::string ScreenReader::After(const std::string& prefix) const
{
    for (const Drawn& drawn : mShown)
        if (!drawn.mText.empty() && drawn.mText.rfind(prefix, 0) == 0)
            return drawn.mText.substr(prefix.size());
    return {};
}

} // namespace xdesk
