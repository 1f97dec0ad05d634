#include "tests/desktop/ScreenMoves.h"

#include "tests/support/MiniGameMoves.h"

#include "app/QuorAppBase.h"
#include "platform/Window.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgPuzzle.h"
#include "game/minigames/MgPuzzlePiece.h"
#include "game/minigames/MgUi.h"
#include "game/minigames/MgWine.h"
#include "game/minigames/MgWinePiece.h"
#include "game/shell/GameApp.h"
#include "game/world/GamePhase.h"
#include "game/world/GetReward.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextWatch.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

namespace xdesk {

Send WindowSend(const Quor::QuorAppBase& app)
{
    const auto window = plat::WindowIdOf(app.mHWnd);
    return [window](uint32_t message, uint32_t wParam, int x, int y) {
        // The pointer stays where it was moved, over the window: the game asks at every tick
        // whether it is still there, and what it rests on keeps its hover.
        if (message == plat::WM_MOUSEMOVE)
            plat::SetCursorPos(window, x, y);
        Quor::QuorAppBase::WindowProc(window, message, wParam, plat::MakeLParam(x, y));
    };
}

using namespace Quor;

Rect ScreenRect(const Widget* widget)
{
    int x = widget->mX;
    int y = widget->mY;
    for (const WidgetContainer* up = widget->mParent; up != nullptr; up = up->mParent)
        if (auto* parent = dynamic_cast<const Widget*>(up)) {
            x += parent->mX;
            y += parent->mY;
        }
    return Rect(x, y, widget->mWidth, widget->mHeight);
}

bool OnScreen(const Widget* widget, const WidgetManager* manager)
{
    if (widget == nullptr || !widget->mVisible || widget->mDisabled || widget->mWidth <= 0 || widget->mHeight <= 0)
        return false;
    const WidgetContainer* up = widget->mParent;
    while (up != nullptr && up != manager)
        up = up->mParent;
    return up != nullptr;
}

void ClickAt(const Send& send, int x, int y)
{
    send(plat::WM_MOUSEMOVE, 0, x, y);
    send(plat::WM_LBUTTONDOWN, 1, x, y);
    send(plat::WM_LBUTTONUP, 0, x, y);
}

void ClickOn(const Send& send, const Widget* widget)
{
    const Rect r = ScreenRect(widget);
    ClickAt(send, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
}

std::vector<DrawWatch::Drawn> DrawnBy(QuorAppBase& app, Widget& widget, bool inParent)
{
    std::vector<DrawWatch::Drawn> shown;
    if (app.mDdInterface == nullptr || app.mDdInterface->GetScreenImage() == nullptr)
        return shown;
    // What is drawn is taken in as the drawing context is told it, not from the pixels: the
    // widget draws onto a page the screen's size that keeps nothing, so a look puts no pixel down.
    Image page;
    page.mWidth = app.mDdInterface->GetScreenImage()->mWidth;
    page.mHeight = app.mDdInterface->GetScreenImage()->mHeight;
    Graphics g(&page);
    const Rect at = ScreenRect(&widget);
    g.Translate(inParent ? at.mX - widget.mX : at.mX, inParent ? at.mY - widget.mY : at.mY);
    const bool drawing = app.mIsDrawing;
    app.mIsDrawing = true;
    // A widget drawn alone, out of any frame: nothing the text record should judge.
    TextWatch::Hold(true);
    DrawWatch::Set([&shown](const DrawWatch::Drawn& drawn) { shown.push_back(drawn); }, true);
    widget.Draw(&g);
    DrawWatch::Set({});
    TextWatch::Hold(false);
    app.mIsDrawing = drawing;
    return shown;
}

std::vector<uint32_t> PixelsOf(const Image* picture, const Rect& part)
{
    std::vector<uint32_t> pixels;
    auto* memory = dynamic_cast<MemoryImage*>(const_cast<Image*>(picture));
    if (memory == nullptr || part.mX < 0 || part.mY < 0 || part.mWidth <= 0 || part.mHeight <= 0 ||
        part.mX + part.mWidth > memory->mWidth || part.mY + part.mHeight > memory->mHeight)
        return pixels;
    // The pixels as they are drawn, made from the picture's own form when it keeps no others.
    const uint32_t* bits = memory->GetBits();
    if (bits == nullptr)
        return pixels;
    for (int y = part.mY; y < part.mY + part.mHeight; ++y)
        pixels.insert(pixels.end(), bits + size_t(y) * size_t(memory->mWidth) + part.mX,
                      bits + size_t(y) * size_t(memory->mWidth) + part.mX + part.mWidth);
    return pixels;
}

namespace {

// A picture known by its place in memory, its size and a sample of its pixels: a picture loaded
// anew where an old one stood is not taken for it.
using PictureKey = std::tuple<const Image*, int, int, uint64_t>;

PictureKey KeyOf(const Image* picture)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    uint64_t sum = 0;
    auto* memory = dynamic_cast<MemoryImage*>(const_cast<Image*>(picture));
    const uint32_t* bits = memory != nullptr && w > 0 && h > 0 ? memory->GetBits() : nullptr;
    const size_t all = bits != nullptr ? size_t(w) * size_t(h) : 0;
    for (size_t i = 0; i < all; i += 1 + all / 97)
        sum = sum * 1000003u + bits[i];
    return {picture, w, h, sum};
}

// Which of several pictures `shown` looks like: the index of the nearest, or -1 with the two that
// cannot be told apart (their distance) when the nearest two are closer than a glance tells.
struct Likeness {
    int index = -1;
    int first = -1, other = -1;
    double apart = 0.0;
};

Likeness Nearest(const std::vector<uint32_t>& shown, const std::vector<std::vector<uint32_t>>& choices)
{
    Likeness like;
    double best = 1e9, second = 1e9;
    int secondIndex = -1;
    for (size_t i = 0; i < choices.size(); ++i) {
        const double d = choices[i].size() == shown.size() ? quortest::PictureDistance(shown, choices[i]) : 1e9;
        if (d < best) {
            second = best;
            secondIndex = like.index;
            best = d;
            like.index = int(i);
        } else if (d < second) {
            second = d;
            secondIndex = int(i);
        }
    }
    if (like.index >= 0 && secondIndex >= 0 && second - best < quortest::kTellApart) {
        like.first = like.index;
        like.other = secondIndex;
        like.apart = second - best;
        like.index = -1;
    }
    return like;
}

std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The cell of the sample picture (0-8, left to right and down) that a tile showing a part of it
// shows, by its look; remembered for each picture and part.
Likeness HomeOf(const Image* sample, const Rect& part)
{
    static std::map<std::pair<PictureKey, std::pair<int, int>>, Likeness> known;
    const auto key = std::make_pair(KeyOf(sample), std::make_pair(part.mX, part.mY));
    if (auto it = known.find(key); it != known.end())
        return it->second;
    const int w = sample->GetWidth() / 3, h = sample->GetHeight() / 3;
    std::vector<std::vector<uint32_t>> cells;
    for (int cell = 0; cell < 9; ++cell)
        cells.push_back(PixelsOf(sample, Rect(w * (cell % 3), h * (cell / 3), w, h)));
    const Likeness like = Nearest(PixelsOf(sample, part), cells);
    known[key] = like;
    return like;
}

// The strip's material that a piece's picture shows, by its look.
Likeness MaterialOf(const Image* piece, const std::vector<const Image*>& strip)
{
    static std::map<std::vector<PictureKey>, Likeness> known;
    std::vector<PictureKey> key{KeyOf(piece)};
    for (const Image* s : strip)
        key.push_back(KeyOf(s));
    if (auto it = known.find(key); it != known.end())
        return it->second;
    std::vector<std::vector<uint32_t>> choices;
    for (const Image* s : strip)
        choices.push_back(PixelsOf(s, Rect(0, 0, s->GetWidth(), s->GetHeight())));
    const Likeness like = Nearest(PixelsOf(piece, Rect(0, 0, piece->GetWidth(), piece->GetHeight())), choices);
    known[key] = like;
    return like;
}

template <typename Pieces>
Widget* PieceAt(const Pieces& pieces, const Rect& drawn, bool exact)
{
    for (const auto& [id, piece] : pieces) {
        const Rect r = ScreenRect(piece);
        if (exact ? r.mX == drawn.mX && r.mY == drawn.mY
                  : r.Contains(drawn.mX + drawn.mWidth / 2, drawn.mY + drawn.mHeight / 2))
            return piece;
    }
    return nullptr;
}

std::pair<Widget*, Widget*> ShapingFromDrawing(MgPuzzle& game, const std::vector<DrawWatch::Drawn>& shown, std::string* unclear)
{
    // The sample is the picture drawn whole that the tiles are cut from.
    struct Tile {
        Rect at;
        const Image* sample;
        Rect part;
        int home = -1;
    };
    std::vector<Tile> tiles;
    for (const DrawWatch::Drawn& d : shown)
        if (d.mImage != nullptr && d.mPart.mWidth > 0 &&
            std::any_of(shown.begin(), shown.end(), [&d](const DrawWatch::Drawn& w) { return w.mImage == d.mImage && w.mPart.mWidth == 0; }))
            tiles.push_back({d.mRect, d.mImage, d.mPart});
    for (Tile& t : tiles) {
        const Likeness like = HomeOf(t.sample, t.part);
        if (like.index < 0) {
            if (unclear != nullptr && like.first < 0)
                *unclear = "in Refine Shaping the picture to rebuild cannot be read";
            else if (unclear != nullptr)
                *unclear = "in Refine Shaping parts " + std::to_string(like.first + 1) + " and " + std::to_string(like.other + 1) +
                           " of the picture to rebuild cannot be told apart (they differ by " + Fixed(like.apart) + ", a glance needs " + Fixed(quortest::kTellApart) + ")";
            return {nullptr, nullptr};
        }
        t.home = like.index;
    }
    // The boards: tiles side by side on one grid.
    std::vector<int> board(tiles.size(), -1);
    int boards = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (board[i] >= 0)
            continue;
        std::vector<size_t> todo{i};
        board[i] = boards;
        while (!todo.empty()) {
            const Tile& t = tiles[todo.back()];
            todo.pop_back();
            for (size_t j = 0; j < tiles.size(); ++j) {
                const int dx = std::abs(tiles[j].at.mX - t.at.mX), dy = std::abs(tiles[j].at.mY - t.at.mY);
                if (board[j] < 0 && (dx == 0 || dx == t.at.mWidth) && (dy == 0 || dy == t.at.mHeight)) {
                    board[j] = boards;
                    todo.push_back(j);
                }
            }
        }
        ++boards;
    }
    for (int b = 0; b < boards; ++b) {
        int left = 1 << 30, top = 1 << 30, count = 0;
        for (size_t i = 0; i < tiles.size(); ++i)
            if (board[i] == b) {
                left = std::min(left, tiles[i].at.mX);
                top = std::min(top, tiles[i].at.mY);
                ++count;
            }
        if (count != 9)
            continue;  // a board coming or going
        std::map<int, size_t> at;  // cell -> tile
        for (size_t i = 0; i < tiles.size(); ++i)
            if (board[i] == b)
                at[(tiles[i].at.mX - left) / tiles[i].at.mWidth + 3 * ((tiles[i].at.mY - top) / tiles[i].at.mHeight)] = i;
        for (const auto& [cell, i] : at) {
            if (tiles[i].home == cell || at.count(tiles[i].home) == 0)
                continue;
            Widget* a = PieceAt(game.mPieces, tiles[i].at, false);
            Widget* other = PieceAt(game.mPieces, tiles[at[tiles[i].home]].at, false);
            if (a != nullptr && other != nullptr)
                return {a, other};
        }
    }
    return {nullptr, nullptr};
}

std::pair<Widget*, Widget*> MachineFromDrawing(MgWine& game, const Rect& panel, const std::vector<DrawWatch::Drawn>& shown,
                                               std::string* unclear)
{
    // The recipe strip over the chute (one row of pictures at its top), and the pieces in the
    // chute under it.
    const Rect strip(panel.mX + 555, panel.mY + 30, 300, 20);
    const Rect chute(panel.mX + 555, panel.mY + 50, 300, 650);
    std::vector<const DrawWatch::Drawn*> columns, pieces;
    for (const DrawWatch::Drawn& d : shown) {
        if (d.mImage == nullptr || d.mPart.mWidth > 0)
            continue;
        if (strip.Contains(d.mRect.mX, d.mRect.mY))
            columns.push_back(&d);
        else if (chute.Contains(d.mRect.mX, d.mRect.mY))
            pieces.push_back(&d);
    }
    // The pieces are the pictures of the chute drawn as large as the strip's (the rest is the
    // machine itself).
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [&columns](const DrawWatch::Drawn* p) {
                                    return std::none_of(columns.begin(), columns.end(), [p](const DrawWatch::Drawn* c) {
                                        return c->mRect.mWidth == p->mRect.mWidth && c->mRect.mHeight == p->mRect.mHeight;
                                    });
                                }),
                 pieces.end());
    std::vector<const Image*> stripPictures;
    for (const DrawWatch::Drawn* c : columns)
        stripPictures.push_back(c->mImage);
    // Rows by their height on the screen, the lowest first.
    std::map<int, std::vector<std::pair<int, int>>, std::greater<int>> rows;  // y -> (column, material) of each piece
    std::map<int, std::vector<const DrawWatch::Drawn*>, std::greater<int>> drawnRows;
    for (const DrawWatch::Drawn* p : pieces) {
        const Likeness like = MaterialOf(p->mImage, stripPictures);
        if (like.index < 0) {
            if (unclear != nullptr && like.first < 0)
                *unclear = "in the Production Machine a piece's picture is none of the strip's";
            else if (unclear != nullptr)
                *unclear = "in the Production Machine the strip's materials " + std::to_string(like.first + 1) + " and " +
                           std::to_string(like.other + 1) + " cannot be told apart (they differ by " + Fixed(like.apart) + ", a glance needs " + Fixed(quortest::kTellApart) + ")";
            return {nullptr, nullptr};
        }
        int column = -1, gap = 1 << 30;
        for (size_t c = 0; c < columns.size(); ++c)
            if (std::abs(columns[c]->mRect.mX - p->mRect.mX) < gap) {
                gap = std::abs(columns[c]->mRect.mX - p->mRect.mX);
                column = int(c);
            }
        rows[p->mRect.mY].push_back({column, like.index});
        drawnRows[p->mRect.mY].push_back(p);
    }
    for (const auto& [y, row] : drawnRows) {
        // In reach: wholly in the chute's window, and no piece of it on its way (a piece drawn
        // away from its place is being swapped).
        bool reachable = true;
        std::vector<Widget*> widgets;
        for (const DrawWatch::Drawn* p : row) {
            Widget* w = PieceAt(game.mPieces, p->mRect, true);
            const Rect r = w != nullptr ? ScreenRect(w) : Rect();
            reachable = reachable && w != nullptr && r.mY >= panel.mY + 110 && r.mY + r.mHeight < panel.mY + 543;
            widgets.push_back(w);
        }
        if (!reachable)
            continue;
        const auto& looks = rows[y];
        for (size_t i = 0; i < looks.size(); ++i)
            for (size_t j = 0; j < looks.size(); ++j)
                if (looks[i].second != looks[i].first && looks[j].second == looks[i].first)
                    return {widgets[i], widgets[j]};
    }
    return {nullptr, nullptr};
}

} // namespace

std::pair<Widget*, Widget*> DrawnPair(GamePhase& phase, std::string* unclear)
{
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    MgSkeleton* mini = host != nullptr ? host->mGame : nullptr;
    if (mini == nullptr || !mini->mStarted || mini->mFinished || phase.mApp == nullptr)
        return {nullptr, nullptr};
    auto* shaping = dynamic_cast<MgPuzzle*>(mini);
    auto* machine = dynamic_cast<MgWine*>(mini);
    if (shaping == nullptr && machine == nullptr)
        return {nullptr, nullptr};
    // The panel is taken in afresh every quarter second, a person's glance, however
    // often its move is asked for; at once when a piece of the last look is gone from the game.
    static struct {
        const QuorAppBase* app = nullptr;
        const MgSkeleton* game = nullptr;
        uint32_t update = 0;
        std::pair<Widget*, Widget*> pair;
        std::string unclear;
    } last;
    const auto holds = [shaping, machine](const Widget* w) {
        const auto in = [w](const auto& pieces) {
            return std::any_of(pieces.begin(), pieces.end(), [w](const auto& p) { return p.second == w; });
        };
        return w == nullptr || (shaping != nullptr ? in(shaping->mPieces) : in(machine->mPieces));
    };
    const uint32_t now = uint32_t(phase.mApp->mUpdateCount);
    if (last.app != phase.mApp || last.game != mini || now - last.update >= kGlanceUpdates || !holds(last.pair.first) ||
        !holds(last.pair.second)) {
        const std::vector<DrawWatch::Drawn> shown = DrawnBy(*phase.mApp, *host);
        last.app = phase.mApp;
        last.game = mini;
        last.update = now;
        last.unclear.clear();
        last.pair = shaping != nullptr ? ShapingFromDrawing(*shaping, shown, &last.unclear)
                                       : MachineFromDrawing(*machine, ScreenRect(host), shown, &last.unclear);
    }
    if (unclear != nullptr && !last.unclear.empty())
        *unclear = last.unclear;
    return last.pair;
}

Widget* NextMove(GamePhase& phase, std::string* unclear)
{
    auto [a, b] = DrawnPair(phase, unclear);
    if (a == nullptr)
        return nullptr;
    // A piece picked before is lit and waits for its partner.
    auto* host = static_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    int picked = -1;
    if (auto* shaping = dynamic_cast<MgPuzzle*>(host->mGame))
        picked = shaping->mSelectedPiece == static_cast<MgPuzzlePiece*>(a)->mPieceId ? 1 : 0;
    else if (auto* machine = dynamic_cast<MgWine*>(host->mGame))
        picked = machine->mSelectedPiece == static_cast<MgWinePiece*>(a)->mPieceId ? 1 : 0;
    return picked == 1 ? b : a;
}

GetReward* BonusPopup(GamePhase& phase)
{
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    if (host == nullptr || host->mGame == nullptr)
        return nullptr;
    if (auto* shaping = dynamic_cast<MgPuzzle*>(host->mGame))
        return shaping->mReward.mPopup;
    if (auto* glaze = dynamic_cast<MgGlaze*>(host->mGame))
        return glaze->mReward.mPopup;
    return nullptr;
}

} // namespace xdesk
