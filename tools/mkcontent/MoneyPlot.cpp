// The money plot: axes with round steps, a grid, the line and a dot per finished quest.
#include "tools/mkcontent/MoneyPlot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cairo.h>
#include <fstream>
#include <sstream>
#include <zlib.h>

#include "tools/mkcontent/Table.h"
#include "tools/mkcontent/Painter.h"

namespace mkcontent {

// Lines are numbered from 1 and skipped lines are counted too, so an error names the line as it
// stands in the file. A line holding only spaces is not empty and does not start with a letter, so
// it is parsed and throws. Negative money is accepted, but a negative day is not.
std::vector<WalkPoint> ReadWalkTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ContentError(path + ": cannot be read");
    std::vector<WalkPoint> points;
    int line = 0;
    for (std::string text; std::getline(in, text);) {
        ++line;
        if (text.empty() || text[0] == '#' || std::isalpha(static_cast<unsigned char>(text[0]))) continue;
        std::istringstream row(text);
        WalkPoint p;
        std::string rest;
        // A fourth token that can still be read means the row has too much, so it is rejected as
        // well as a row with fewer than three integers.
        if (!(row >> p.quest >> p.day >> p.money) || (row >> rest) || p.day < 0)
            throw ContentError(path + ":" + std::to_string(line) + ": wants QUEST DAY MONEY, has \"" + text + "\"");
        points.push_back(p);
    }
    if (points.empty()) throw ContentError(path + ": holds no rows");
    return points;
}

namespace {

// A round step (1, 2 or 5 times a power of ten) that cuts the range into at most `parts`.
double Step(double range, int parts) {
    // Tries 2 and then 5 times each power of ten before going up to the next one. For range 37 and
    // 10 parts: 37/1 and 37/2 are over 10, 37/5 = 7.4 is not, so the step is 5. For 250 and 6
    // parts it ends at 50. Any range of at most `parts` gives 1.
    double step = 1;
    while (range / step > parts) {
        if (range / (step * 2) <= parts) return step * 2;
        if (range / (step * 5) <= parts) return step * 5;
        step *= 10;
    }
    return step;
}

} // namespace

std::vector<uint8_t> PlotMoney(const std::vector<WalkPoint>& points, int width, int height) {
    Painter p(width, height);
    cairo_t* cr = p.Cr();
    p.Source(Hex(0xFFFDF6));
    cairo_paint(cr);
    const double left = 80, right = width - 20, top = 40, bottom = height - 50;
    // Starting both at 1 keeps `days` and `money` above zero, so the x and y lambdas never divide
    // by zero, even when every point has day 0 or money at or below 1.
    int lastDay = 1, most = 1;
    for (const WalkPoint& w : points) {
        lastDay = std::max(lastDay, w.day);
        most = std::max(most, w.money);
    }
    const double dayStep = Step(lastDay, 10), moneyStep = Step(most, 6);
    // Each axis ends on a whole step at or past the largest value. Day 37 with step 5 gives 40;
    // money 250 with step 50 stays 250.
    const double days = dayStep * std::ceil(lastDay / dayStep), money = moneyStep * std::ceil(most / moneyStep);
    auto x = [&](double day) { return left + (right - left) * day / days; };
    // Subtracted from `bottom` because cairo's y grows downward, so more money sits higher in the
    // picture.
    auto y = [&](double amount) { return bottom - (bottom - top) * amount / money; };
    TextStyle label;
    label.size = 12;
    label.ink = Hex(0x50463C);
    // The extra 0.5 lets the last tick at `days` be drawn even if adding `dayStep` again and again
    // builds up rounding error. Each label is centred in a 60-pixel box under its line.
    for (double d = 0; d <= days + 0.5; d += dayStep) {
        p.Source(Hex(0xE6DFD2));
        cairo_move_to(cr, x(d), top);
        cairo_line_to(cr, x(d), bottom);
        p.Stroke(1);
        p.Text(x(d) - 30, bottom + 4, 60, 18, std::to_string(int(d)), label);
    }
    TextStyle axis = label;
    axis.align = 1;
    // Money labels go in the band from 0 to 8 pixels short of the left axis, one per horizontal
    // grid line.
    for (double m = 0; m <= money + 0.5; m += moneyStep) {
        p.Source(Hex(0xE6DFD2));
        cairo_move_to(cr, left, y(m));
        cairo_line_to(cr, right, y(m));
        p.Stroke(1);
        p.Text(0, y(m) - 9, left - 8, 18, "$" + std::to_string(int(m)), axis);
    }
    p.Source(Hex(0x50463C));
    cairo_move_to(cr, left, top);
    cairo_line_to(cr, left, bottom);
    cairo_line_to(cr, right, bottom);
    p.Stroke(1.5);
    TextStyle title = label;
    title.size = 15;
    title.bold = true;
    p.Text(left, 8, right - left, 24, "Money at the end of each quest, over the game days", title);
    p.Text(left, height - 24, right - left, 20, "game day", label);
    p.Source(Hex(0x2F6DB5));
    // The line joins the points in table order, not sorted by day, so the rows are expected in
    // walk order.
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) cairo_move_to(cr, x(points[i].day), y(points[i].money));
        else cairo_line_to(cr, x(points[i].day), y(points[i].money));
    }
    p.Stroke(2);
    for (const WalkPoint& w : points) {
        p.Circle(x(w.day), y(w.money), 3);
        p.Fill();
    }
    // The rows drawn go into the PNG as its comment (a tEXt chunk before IEND), so that the
    // picture can be checked against the table it claims to show without drawing it again.
    std::string rows;
    for (const WalkPoint& w : points)
        rows += std::to_string(w.quest) + ' ' + std::to_string(w.day) + ' ' + std::to_string(w.money) + '\n';
    std::vector<uint8_t> png = p.ToCanvas().EncodePng();
    // Gives a PNG tEXt chunk: the type "tEXt", the keyword "Comment", a NUL separator, then the
    // text. The length field counts only the data after the 4-byte type, hence the minus 4. The
    // CRC covers the type and the data. Both are written big-endian, as PNG wants.
    std::vector<uint8_t> chunk = {'t', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    chunk.insert(chunk.end(), rows.begin(), rows.end());
    const uint32_t length = uint32_t(chunk.size() - 4);
    const uint32_t crc = uint32_t(crc32(0, chunk.data(), uInt(chunk.size())));
    std::vector<uint8_t> framed = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    framed.insert(framed.end(), chunk.begin(), chunk.end());
    framed.insert(framed.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    // Checked before the insert so that `end() - 12` cannot point before the start of the buffer.
    if (png.size() < 12) throw ContentError("PNG encoding failed");
    png.insert(png.end() - 12, framed.begin(), framed.end());  // IEND is the last 12 bytes
    return png;
}

} // namespace mkcontent
