/*
 * Turns learning summaries into report files: PDF, CSV or JSON for one child or a whole class, and
 * a PNG of a child's first page. The public writers pick the format from the path's ending, then
 * pass a drawing callback to the PDF writer or build a string and write it in one go. Drawing
 * helpers work in points from the page's top left, and those that stack content return the next
 * free height or the space used. Word types, word indexes and group numbers start at 1, so array
 * lookups subtract 1. Writers return false and fill the error text on failure.
 */
#include "progress/Report.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

namespace progress {
namespace {

// A4 in points.
constexpr double kPageW = 595.28, kPageH = 841.89, kMargin = 42;
constexpr const char* kFont = "Noto Sans";
// Pango takes a comma-separated family list and goes on to the next family for what the first one
// lacks.
constexpr const char* kWordFontFamily = "Andika, Noto Sans";

struct Rgb {
    double r, g, b;
};
// The first three colours stand for the word states in the bars, the legend and the word marks
// alike, so changing one here keeps them in step.
constexpr Rgb kKnownColor{0.26, 0.63, 0.28}, kLearningColor{0.98, 0.60, 0.05}, kNewColor{0.86, 0.86, 0.86},
    kInk{0.13, 0.13, 0.15}, kMuted{0.45, 0.45, 0.50}, kAccent{0.16, 0.42, 0.80}, kGrid{0.88, 0.88, 0.90};

void setColor(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

enum class Align { Left, Center, Right };

// Call sites fill this by position, as in {8.5, false, kMuted}, so a new field belongs at the end
// and the order of the present ones must stay.
struct TextStyle {
    double size = 10;
    bool bold = false;
    Rgb color = kInk;
    const char* family = kFont;
};

// A layout of `text` in the style's face and size (the layout keeps its own copy of the face).
PangoLayout* textLayout(cairo_t* cr, const std::string& text, const TextStyle& st) {
    // The caller owns the returned layout and must release it with g_object_unref.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* fd = pango_font_description_from_string(st.family);
    // An absolute size is in drawing units, not scaled by a screen resolution: size 10 is 10
    // points on the PDF page and grows with the picture's scale.
    pango_font_description_set_absolute_size(fd, st.size * PANGO_SCALE);
    pango_font_description_set_weight(fd, st.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Lays out one line of text (ellipsised to `width` when given); returns its width.
double drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& st, Align align = Align::Left,
                double width = 0) {
    // What x means depends on the alignment: the left edge, the centre or the right edge of the
    // text. The width limit only shortens the text and does not move it.
    PangoLayout* layout = textLayout(cr, text, st);
    if (width > 0) {
        // Pango measures in units of 1/PANGO_SCALE, so the width has to be scaled; passing plain
        // points would leave almost no room.
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    double left = x;
    // The measured width is used, after any shortening, so right-aligned text ends exactly at x
    // even when it was cut.
    if (align == Align::Center) left = x - w / 2.0;
    if (align == Align::Right) left = x - w;
    setColor(cr, st.color);
    cairo_move_to(cr, left, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return w;
}

// Lays out text in a box `width` wide, broken into lines where needed; returns its height.
double drawWrapped(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& st, Align align,
                   double width) {
    // Unlike in drawText, x is the left edge of the box for every alignment, and Pango places the
    // lines inside the box.
    PangoLayout* layout = textLayout(cr, text, st);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Lines break between words first, and inside a word only when that word alone is too wide for
    // the box.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, align == Align::Right    ? PANGO_ALIGN_RIGHT
                                       : align == Align::Center ? PANGO_ALIGN_CENTER
                                                                : PANGO_ALIGN_LEFT);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    setColor(cr, st.color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return h;
}

void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    // A count of zero gives a bar of no width, which is skipped here, so callers need not test for
    // it.
    if (w <= 0 || h <= 0) return;
    setColor(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width = 0.8) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// A round scale step for an axis reaching `top`.
double niceStep(double top, int lines) {
    // Guards the logarithm below, which has no finite value for zero.
    if (top <= 0) return 1;
    // Picks 1, 2, 5 or 10 times a power of ten, the first that is not below top / lines. For top
    // 130 and 4 lines, raw is 32.5 and mag is 10, so 20 is too small and the step is 50. A step is
    // never below 1, so axis labels without decimals do not repeat.
    double raw = top / lines;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (raw <= f * mag) return std::max(1.0, f * mag);
    // Reached only if rounding in the logarithm leaves raw just above 10 * mag.
    return std::max(1.0, 10 * mag);
}

std::string numberText(double v, int decimals = 0) {
    char buf[32];
    // Output is cut at 31 characters by the buffer size, and decimals sets the digits after the
    // point.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

void legend(cairo_t* cr, double x, double y, const ReportText& text) {
    const std::pair<const char*, Rgb> items[] = {{"Known", kKnownColor}, {"Learning", kLearningColor}, {"New", kNewColor}};
    for (auto& [key, color] : items) {
        fillRect(cr, x, y + 2, 9, 9, color);
        // The 13 points cover the 9-point square and a gap of 4. Adding the drawn width and 14
        // more moves x to the next item, so translated captions of different lengths do not
        // overlap.
        x += 13 + drawText(cr, text(key), x + 13, y, {8.5, false, kMuted}) + 14;
    }
}

// Known / learning / new per group as stacked bars, each the full width for the group's words.
double drawGroupBars(cairo_t* cr, const ReportChild& c, const ReportText& text, double x, double y, double w) {
    drawText(cr, text("Words per group"), x, y, {13, true});
    // The legend is drawn from its left edge, so 190 points are set aside for it at the right.
    legend(cr, x + w - 190, y + 3, text);
    y += 24;
    // The bar gets what the label and count columns leave over: for a width of 511.28 that is
    // 363.28 points.
    const double labelW = 92, countW = 56, barW = w - labelW - countW, barH = 15;
    for (int t = 1; t <= kWordTypeCount; ++t) {
        const GroupCounts& g = c.summary.groups[static_cast<size_t>(t - 1)];
        // At least 1, so that a group without words does not divide by zero.
        const double total = std::max(1, wordCount(t));
        drawText(cr, c.groupNames[static_cast<size_t>(t - 1)], x, y, {9.5}, Align::Left, labelW - 6);
        double bx = x + labelW;
        for (auto [n, color] : {std::pair{g.known, kKnownColor}, {g.learning, kLearningColor}, {g.fresh, kNewColor}}) {
            // Each part is its share of the group: 5 known words out of 20 take a quarter of the
            // bar. bx then moves on, so the parts join without gaps, and they fill the bar only
            // when the three counts add up to the group's size.
            double bw = barW * n / total;
            fillRect(cr, bx, y + 1, bw, barH, color);
            bx += bw;
        }
        drawText(cr, std::to_string(g.known) + " / " + std::to_string(wordCount(t)), x + w, y, {9.5}, Align::Right);
        y += barH + 7;
    }
    return y;
}

// A chart frame: title, horizontal grid lines with values; returns the plot area's scale.
struct Plot {
    // The plot area's left, top, width and height in points, and the value that its upper edge
    // stands for.
    double x, y, w, h, top;
    // Spreads n points from edge to edge: with 30 points, index 0 is at x and index 29 at x + w. A
    // single point goes in the middle, which also avoids dividing by zero.
    double px(double i, double n) const { return n <= 1 ? x + w / 2 : x + w * i / (n - 1); }
    // Cairo's y grows downwards, so 0 lies on the lower edge and top on the upper edge.
    double py(double v) const { return y + h - h * (top > 0 ? v / top : 0); }
};

Plot chartFrame(cairo_t* cr, const std::string& title, double x, double y, double w, double h, double maxValue,
                int decimals) {
    drawText(cr, title, x, y, {12, true});
    // Leaves 30 points at the left for the value labels, 26 above for the title and 22 below for
    // the day labels. The scale's top is set once the step is known.
    Plot p{x + 30, y + 26, w - 34, h - 48, 0};
    double step = niceStep(maxValue, 4);
    // Rounds the top up to a whole number of steps so the highest grid line is the plot's upper
    // edge. For a maximum of 37 the step is 10 and the top 40, giving lines at 0, 10, 20, 30 and
    // 40.
    p.top = std::max(step, std::ceil(maxValue / step) * step);
    // The small tolerance keeps the top line if adding up the steps lands slightly above p.top.
    for (double v = 0; v <= p.top + 1e-9; v += step) {
        line(cr, p.x, p.py(v), p.x + p.w, p.py(v), kGrid);
        drawText(cr, numberText(v, decimals), p.x - 5, p.py(v) - 6, {7.5, false, kMuted}, Align::Right);
    }
    return p;
}

void dayAxis(cairo_t* cr, const Plot& p, int firstDay, int lastDay) {
    const TextStyle small{7.5, false, kMuted};
    // The first five characters of the day's text are dropped to keep the label short. substr
    // throws if the text has fewer than five.
    drawText(cr, dayText(firstDay).substr(5), p.x, p.y + p.h + 4, small, Align::Left);
    drawText(cr, dayText(lastDay).substr(5), p.x + p.w, p.y + p.h + 4, small, Align::Right);
}

void drawKnownLine(cairo_t* cr, const ReportChild& c, const ReportText& text, double x, double y, double w, double h) {
    const auto& v = c.summary.knownByDay;
    double maxV = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    // The scale reaches at least 4, so a child with few or no known words still gets a chart with
    // steps of 1.
    Plot p = chartFrame(cr, text("Words known, last 30 days"), x, y, w, h, std::max(4.0, maxV), 0);
    const double n = static_cast<double>(v.size());
    setColor(cr, kAccent);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0) cairo_move_to(cr, p.px(0, n), p.py(v[0]));
        else cairo_line_to(cr, p.px(static_cast<double>(i), n), p.py(v[i]));
    }
    // Stroking also clears the path, so the dot drawn next is not joined to the line.
    cairo_stroke(cr);
    if (!v.empty()) {
        cairo_arc(cr, p.px(n - 1, n), p.py(v.back()), 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
        drawText(cr, std::to_string(v.back()), p.px(n - 1, n), p.py(v.back()) - 16, {8.5, true, kAccent}, Align::Right);
    }
    // The last entry is today's, so a series of 30 starts at today - 29.
    dayAxis(cr, p, c.summary.today - static_cast<int>(v.size()) + 1, c.summary.today);
}

void drawMinutes(cairo_t* cr, const ReportChild& c, const ReportText& text, double x, double y, double w, double h) {
    const auto& v = c.summary.minutesByDay;
    double maxV = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    // At least 5 minutes are shown: the step is then 2 and the top of the scale 6.
    Plot p = chartFrame(cr, text("Minutes played, last 14 days"), x, y, w, h, std::max(5.0, maxV), 0);
    const double n = static_cast<double>(v.size()), slot = p.w / std::max(1.0, n);
    for (size_t i = 0; i < v.size(); ++i) {
        double top = p.py(v[i]);
        // The bar takes the middle 70% of its slot, with 15% left free on both sides, and reaches
        // from its value down to the plot's lower edge.
        fillRect(cr, p.x + slot * static_cast<double>(i) + slot * 0.15, top, slot * 0.7, p.y + p.h - top, kAccent);
    }
    // A narrowed copy of the plot puts the day labels at the middle of the first and last bars
    // instead of at the plot's edges.
    Plot axis = p;
    axis.x += slot / 2;
    axis.w -= slot;
    dayAxis(cr, axis, c.summary.today - static_cast<int>(v.size()) + 1, c.summary.today);
}

// Lists up to `most` words in the order given and returns the height below the list. `misses`
// chooses the right-hand column: the number of misses, or else the word's group name.
double drawWordList(cairo_t* cr, const ReportChild& c, const ReportText& text, const std::string& title,
                    const std::vector<WordLine>& words, bool misses, double x, double y, double w, size_t most) {
    drawText(cr, title, x, y, {12, true});
    y += 22;
    if (words.empty()) {
        drawText(cr, text("Nothing yet"), x, y, {9.5, false, kMuted});
        return y + 16;
    }
    if (misses) drawText(cr, text("Misses"), x + w, y - 16, {7.5, false, kMuted}, Align::Right);
    for (size_t i = 0; i < words.size() && i < most; ++i) {
        const WordLine& l = words[i];
        drawText(cr, c.wordText(l.word), x, y, {11, false, kInk, kWordFontFamily}, Align::Left, w - 70);
        std::string right = misses ? std::to_string(l.misses) : c.groupNames[static_cast<size_t>(l.word.type - 1)];
        drawText(cr, right, x + w, y + 1.5, {8.5, false, kMuted}, Align::Right, 90);
        y += 17;
    }
    // Words beyond the limit are only counted: 14 words with a limit of 10 end in "+ 4".
    if (words.size() > most) {
        drawText(cr, "+ " + std::to_string(words.size() - most), x, y, {9, false, kMuted});
        y += 16;
    }
    return y;
}

// Sits at a fixed place near the page's end. The pages with running content break at kPageH - 50,
// which keeps their rows clear of this line at kPageH - 34.
void footer(cairo_t* cr, const std::string& left, int page) {
    const TextStyle small{7.5, false, kMuted};
    line(cr, kMargin, kPageH - 34, kPageW - kMargin, kPageH - 34, kGrid);
    drawText(cr, left, kMargin, kPageH - 30, small);
    drawText(cr, std::to_string(page), kPageW - kMargin, kPageH - 30, small, Align::Right);
}

void drawChildFirstPage(cairo_t* cr, const ReportChild& c, const ReportText& text);
void drawAllWordsPages(cairo_t* cr, const ReportChild& c, const ReportText& text);

void drawChildPages(cairo_t* cr, const ReportChild& c, const ReportText& text) {
    drawChildFirstPage(cr, c, text);
    // The first page is ended here and not by drawChildFirstPage, because the PNG writer draws
    // that same page onto an image. drawAllWordsPages ends its own pages, the last one included.
    cairo_show_page(cr);
    drawAllWordsPages(cr, c, text);
}

void drawChildFirstPage(cairo_t* cr, const ReportChild& c, const ReportText& text) {
    const PlayerSummary& s = c.summary;
    const double W = kPageW - 2 * kMargin;
    double y = kMargin;
    drawText(cr, c.name, kMargin, y, {24, true}, Align::Left, W - 150);
    drawText(cr, text("Learning report"), kPageW - kMargin, y + 8, {12, false, kMuted}, Align::Right);
    y += 36;
    drawText(cr, dayText(s.today) + "  ·  " + c.languageName, kMargin, y, {10, false, kMuted});
    y += 24;

    // The headline numbers.
    const std::pair<std::string, std::string> stats[] = {
        {text("Known"), std::to_string(s.known)},
        {text("Learning"), std::to_string(s.learning)},
        {text("Days played"), std::to_string(s.daysPlayed)},
        {text("Minutes played"), numberText(s.minutes)},
    };
    // Four equal cells, one for each entry of stats; the loop's 4 and this one must follow a
    // change in their number.
    const double cell = W / 4;
    for (size_t i = 0; i < 4; ++i) {
        double cx = kMargin + cell * static_cast<double>(i);
        drawText(cr, stats[i].second, cx, y, {20, true, i == 0 ? kKnownColor : i == 1 ? kLearningColor : kInk});
        drawText(cr, stats[i].first, cx, y + 26, {8.5, false, kMuted}, Align::Left, cell - 8);
    }
    y += 52;
    line(cr, kMargin, y, kPageW - kMargin, y, kGrid);
    y += 14;

    y = drawGroupBars(cr, c, text, kMargin, y, W) + 10;
    // Two columns with a gap of 24 points, shared by the charts and by the word lists under them.
    const double half = (W - 24) / 2, chartH = 170;
    drawKnownLine(cr, c, text, kMargin, y, half, chartH);
    drawMinutes(cr, c, text, kMargin + half + 24, y, half, chartH);
    y += chartH + 14;
    // Both lists start at the same height and have the same limit. Their returned heights are not
    // needed, since only the fixed footer follows.
    drawWordList(cr, c, text, text("Hardest words"), s.hardest, true, kMargin, y, half, kHardestWords);
    drawWordList(cr, c, text, text("Due for review today"), s.dueToday, false, kMargin + half + 24, y, half, kHardestWords);
    footer(cr, "Lumirrow  ·  " + c.name + "  ·  " + dayText(s.today), 1);
}

// Every word of every group in its state, from page 2 on.
void drawAllWordsPages(cairo_t* cr, const ReportChild& c, const ReportText& text) {
    const PlayerSummary& s = c.summary;
    const double W = kPageW - 2 * kMargin;
    double y = kMargin;
    drawText(cr, text("All words"), kMargin, y, {16, true});
    legend(cr, kPageW - kMargin - 190, y + 5, text);
    y += 30;
    // Looks up a word's state by type and index, so the summary's words may come in any order. If
    // a word is listed twice, the later entry counts.
    std::map<std::pair<int, int>, Mastery> state;
    for (const WordLine& l : s.words) state[{l.word.type, l.word.index}] = l.state;
    const int columns = 6;
    const double colW = W / columns, rowH = 12.5;
    int page = 2;
    for (int t = 1; t <= kWordTypeCount; ++t) {
        const int n = wordCount(t);
        // Rounds up: 20 words in 6 columns need (20 + 5) / 6 = 4 rows.
        const int rows = (n + columns - 1) / columns;
        // A group is kept whole: if its heading and all its rows do not fit, it starts on a new
        // page. The finished page gets its footer before cairo_show_page, as nothing can be added
        // to it afterwards.
        if (y + 20 + rows * rowH > kPageH - 50) {
            footer(cr, "Lumirrow  ·  " + c.name + "  ·  " + dayText(s.today), page++);
            cairo_show_page(cr);
            y = kMargin;
        }
        drawText(cr, c.groupNames[static_cast<size_t>(t - 1)], kMargin, y, {10.5, true});
        y += 17;
        for (int i = 1; i <= n; ++i) {
            // Words run down a column before the next one starts. With 20 words and 4 rows, word 5
            // is at the top of the second column and word 20 at the foot of the fifth. A group
            // without words has 0 rows, but the loop then never divides by it.
            const int col = (i - 1) / rows, row = (i - 1) % rows;
            const double wx = kMargin + colW * col, wy = y + rowH * row;
            auto it = state.find({t, i});
            // A word that the summary does not list counts as new.
            Mastery m = it == state.end() ? Mastery::New : it->second;
            Rgb mark = m == Mastery::Known ? kKnownColor : m == Mastery::Learning ? kLearningColor : kNewColor;
            fillRect(cr, wx, wy + 3, 6, 6, mark);
            drawText(cr, c.wordText({t, i}), wx + 10, wy, {8.5, m == Mastery::Known, m == Mastery::New ? kMuted : kInk,
                                                          kWordFontFamily}, Align::Left, colW - 12);
        }
        y += rows * rowH + 10;
    }
    footer(cr, "Lumirrow  ·  " + c.name + "  ·  " + dayText(s.today), page);
    cairo_show_page(cr);
}

// One row a child: name, language, a stacked bar of all words, the numbers. The numbers' columns
// end at fixed right edges; their headers are broken into lines to fit their width.
void drawClassPages(cairo_t* cr, const std::vector<ReportChild>& children, const ReportText& text) {
    // The date in the heading is taken from the first child and stands for the whole report.
    const int today = children.empty() ? 0 : children.front().summary.today;
    struct Column {
        const char* key;
        double right, width;
    };
    const double R = kPageW - kMargin;
    const Column numbers[4] = {{"Known", R - 170, 52}, {"Learning", R - 115, 52}, {"Days played", R - 60, 52},
                               {"Minutes played", R, 56}};
    // The bar fills the space between the name column and the Known column: from 190 to 321.28, so
    // 131.28 points wide.
    const double nameW = 140, barX = kMargin + nameW + 8, barW = numbers[0].right - numbers[0].width - 10 - barX;
    // Draws the heading and column titles and moves y below them. It is called again after each
    // page break, so every page repeats them.
    auto header = [&](double& y) {
        drawText(cr, text("Class report"), kMargin, y, {22, true});
        drawText(cr, dayText(today), R, y + 8, {11, false, kMuted}, Align::Right);
        y += 36;
        legend(cr, kMargin, y, text);
        y += 22;
        const TextStyle h{8, true, kMuted};
        double tallest = drawWrapped(cr, text("Child"), kMargin, y, h, Align::Left, nameW);
        tallest = std::max(tallest, drawWrapped(cr, text("Words per group"), barX, y, h, Align::Left, barW));
        for (const Column& c : numbers)
            tallest = std::max(tallest, drawWrapped(cr, text(c.key), c.right - c.width, y, h, Align::Right, c.width));
        // Translated titles may wrap to different heights, so the rule goes below the tallest one.
        y += tallest + 6;
        line(cr, kMargin, y, R, y, kGrid);
        y += 6;
    };
    double y = kMargin;
    int page = 1;
    header(y);
    if (children.empty()) drawText(cr, text("Nothing yet"), kMargin, y + 4, {10, false, kMuted});
    // The words of all groups together, the full length of every child's bar, so bars can be
    // compared between rows.
    int total = 0;
    for (int t = 1; t <= kWordTypeCount; ++t) total += wordCount(t);
    for (const ReportChild& c : children) {
        // Checked before a row is drawn, so a child's row is never split between two pages.
        if (y + 36 > kPageH - 50) {
            footer(cr, "Lumirrow  ·  " + text("Class report"), page++);
            cairo_show_page(cr);
            y = kMargin;
            header(y);
        }
        const PlayerSummary& s = c.summary;
        drawText(cr, c.name, kMargin, y, {11, true}, Align::Left, nameW);
        drawText(cr, c.languageName, kMargin, y + 15, {7.5, false, kMuted}, Align::Left, nameW);
        double bx = barX;
        int fresh = 0;
        for (auto& g : s.groups) fresh += g.fresh;
        for (auto [n, color] : {std::pair{s.known, kKnownColor}, {s.learning, kLearningColor}, {fresh, kNewColor}}) {
            double w = barW * n / std::max(1, total);
            fillRect(cr, bx, y + 4, w, 12, color);
            bx += w;
        }
        const std::pair<std::string, TextStyle> values[4] = {{std::to_string(s.known), {10, true, kKnownColor}},
                                                             {std::to_string(s.learning), {10, false, kLearningColor}},
                                                             {std::to_string(s.daysPlayed), {10}},
                                                             {numberText(s.minutes), {10}}};
        // values and numbers are matched by position, so their entries must stay in the same
        // order.
        for (int k = 0; k < 4; ++k) drawText(cr, values[k].first, numbers[k].right, y + 1, values[k].second, Align::Right);
        y += 32;
        line(cr, kMargin, y - 4, R, y - 4, kGrid, 0.5);
    }
    footer(cr, "Lumirrow  ·  " + text("Class report"), page);
    cairo_show_page(cr);
}

// Creates the PDF, lets `draw` fill it and returns whether it was written. `draw` must end its own
// pages with cairo_show_page. `error` is set only on failure.
bool writePdf(const std::string& path, std::string& error, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageW, kPageH);
    // Cairo returns a surface in an error state, not null, when it cannot create one, and that
    // surface still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot write ") + path + ": " + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Lumirrow");
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so a late failure such as a full disk shows only
    // in the status read afterwards, which must happen before the surface is destroyed.
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot write ") + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

// Puts a field in quotes only if it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b" becomes "a ""b""".
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

bool writeText(const std::string& path, const std::string& data, std::string& error) {
    // Binary mode keeps the line ends as they are in `data` on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << data;
    // Closing flushes the buffer and marks the stream as failed if that does not work, so the test
    // comes after it and covers opening, writing and flushing.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

nlohmann::ordered_json wordJson(const ReportChild& c, const WordLine& l) {
    nlohmann::ordered_json j;
    j["word"] = c.wordText(l.word);
    j["group"] = c.groupNames[static_cast<size_t>(l.word.type - 1)];
    j["type"] = l.word.type;
    j["index"] = l.word.index;
    j["state"] = masteryName(l.state);
    j["asked"] = l.asked;
    j["misses"] = l.misses;
    // The due day is given only for known words, so readers must expect the key to be absent.
    if (l.state == Mastery::Known) j["due"] = dayText(l.dueDay);
    return j;
}

// Builds the child's totals, and with `details` also the groups, day series and word lists. The
// class report asks for the totals only. Keys come out in the order they are added here.
nlohmann::ordered_json childJson(const ReportChild& c, bool details) {
    const PlayerSummary& s = c.summary;
    nlohmann::ordered_json j;
    j["name"] = c.name;
    j["folder"] = c.folder;
    j["slot"] = s.slot;
    j["language"] = c.languageName;
    j["today"] = dayText(s.today);
    j["known"] = s.known;
    j["learning"] = s.learning;
    int fresh = 0;
    for (auto& g : s.groups) fresh += g.fresh;
    j["new"] = fresh;
    j["askings"] = s.askings;
    j["quickRights"] = s.fastRights;
    j["daysPlayed"] = s.daysPlayed;
    // Rounds to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
    j["minutes"] = std::round(s.minutes * 10) / 10;
    j["dueToday"] = static_cast<int>(s.dueToday.size());
    if (!details) return j;
    // This reference points into j, and ordered_json keeps its members in a vector, so adding
    // another key may make it invalid. Each array below is therefore filled completely before the
    // next key is added.
    auto& groups = j["groups"] = nlohmann::ordered_json::array();
    for (int t = 1; t <= kWordTypeCount; ++t) {
        const GroupCounts& g = s.groups[static_cast<size_t>(t - 1)];
        groups.push_back({{"group", c.groupNames[static_cast<size_t>(t - 1)]}, {"type", t}, {"known", g.known},
                          {"learning", g.learning}, {"new", g.fresh}});
    }
    auto& line = j["knownByDay"] = nlohmann::ordered_json::array();
    // Entry i is size - 1 - i days before today: of 30 entries, the first is 29 days back and the
    // last is today.
    for (size_t i = 0; i < s.knownByDay.size(); ++i)
        line.push_back({{"day", dayText(s.today - static_cast<int>(s.knownByDay.size() - 1 - i))}, {"known", s.knownByDay[i]}});
    auto& minutes = j["minutesByDay"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < s.minutesByDay.size(); ++i)
        minutes.push_back({{"day", dayText(s.today - static_cast<int>(s.minutesByDay.size() - 1 - i))},
                           {"minutes", std::round(s.minutesByDay[i] * 10) / 10}});
    auto& hardest = j["hardest"] = nlohmann::ordered_json::array();
    for (auto& l : s.hardest) hardest.push_back(wordJson(c, l));
    auto& due = j["dueWords"] = nlohmann::ordered_json::array();
    for (auto& l : s.dueToday) due.push_back(wordJson(c, l));
    auto& words = j["words"] = nlohmann::ordered_json::array();
    for (auto& l : s.words) words.push_back(wordJson(c, l));
    return j;
}

std::string dump(const nlohmann::ordered_json& j) {
    // Indents by two spaces and keeps non-ASCII letters unescaped. Invalid UTF-8 in a name or word
    // is replaced instead of making the dump throw.
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

// Holds the keys this code passes to ReportText, which are English phrases. A new text(...) call
// needs its key added here, spelled exactly the same.
const std::vector<std::string>& reportTextKeys() {
    static const std::vector<std::string> keys = {
        "Learning report", "Class report", "Known", "Learning", "New", "Words per group", "Words known, last 30 days",
        "Minutes played, last 14 days", "Hardest words", "Due for review today", "Nothing yet", "Misses",
        "Days played", "Minutes played", "All words", "Child"};
    return keys;
}

std::string ReportChild::wordText(Word w) const {
    // A type and index that name no word give an empty string, and this test also comes before the
    // array lookup below.
    if (!isWord(w.type, w.index)) return {};
    const auto& texts = wordTexts[static_cast<size_t>(w.type - 1)];
    if (static_cast<size_t>(w.index) <= texts.size()) return texts[static_cast<size_t>(w.index - 1)];
    // A word that the language's list is too short to cover is shown by its key, so it still
    // appears in the report.
    return wordKey(w.type, w.index);
}

// Compares the ending without regard to case, so "a.PDF" is a PDF. A path without a known ending
// gives nullopt, and so does a file named just ".pdf", which has no extension for std::filesystem.
std::optional<ReportFormat> reportFormatOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (ext == ".pdf") return ReportFormat::Pdf;
    if (ext == ".csv") return ReportFormat::Csv;
    if (ext == ".json") return ReportFormat::Json;
    return std::nullopt;
}

bool writeChildReport(const ReportChild& child, const ReportText& text, const std::string& path, std::string& error) {
    // The ending is tested first, so an unsupported one creates no file.
    auto format = reportFormatOf(path);
    if (!format) {
        error = "the report's file must end in .pdf, .csv or .json: " + path;
        return false;
    }
    if (*format == ReportFormat::Pdf) return writePdf(path, error, [&](cairo_t* cr) { drawChildPages(cr, child, text); });
    if (*format == ReportFormat::Json) return writeText(path, dump(childJson(child, true)), error);
    // CSV: one line a word of every group, in the summary's language.
    std::map<std::pair<int, int>, const WordLine*> lines;
    // The map points into child.summary.words, which stays unchanged while the rows are built.
    for (const WordLine& l : child.summary.words) lines[{l.word.type, l.word.index}] = &l;
    std::string csv = "group,type,index,word,state,asked,misses,due\n";
    for (int t = 1; t <= kWordTypeCount; ++t) {
        for (int i = 1; i <= wordCount(t); ++i) {
            auto it = lines.find({t, i});
            // A word missing from the summary still gets a row, made from its type and index with
            // the other fields at their defaults.
            WordLine l = it == lines.end() ? WordLine{{t, i}} : *it->second;
            csv += csvField(child.groupNames[static_cast<size_t>(t - 1)]) + "," + std::to_string(t) + "," +
                   std::to_string(i) + "," + csvField(child.wordText({t, i})) + "," + masteryName(l.state) + "," +
                   std::to_string(l.asked) + "," + std::to_string(l.misses) + "," +
                   (l.state == Mastery::Known ? dayText(l.dueDay) : std::string()) + "\n";
        }
    }
    return writeText(path, csv, error);
}

// Draws the same first page as the PDF onto an image, with `scale` pixels to a point, and saves it
// as PNG whatever the path's ending.
bool writeChildReportPicture(const ReportChild& child, const ReportText& text, const std::string& path, double scale,
                             std::string& error) {
    // Rounded to whole pixels: a scale of 2 gives 1191 by 1684.
    const int w = static_cast<int>(std::lround(kPageW * scale)), h = static_cast<int>(std::lround(kPageH * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    // A new RGB24 image is black, so the paper has to be painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    drawChildFirstPage(cr, child, text);
    cairo_destroy(cr);
    // This also returns an earlier error of the surface, such as a failed creation, so one test
    // covers both.
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

// Chooses the format as writeChildReport does, but gives one entry for each child. Without
// children the JSON has an empty array and the CSV only its header.
bool writeClassReport(const std::vector<ReportChild>& children, const ReportText& text, const std::string& path,
                      std::string& error) {
    auto format = reportFormatOf(path);
    if (!format) {
        error = "the report's file must end in .pdf, .csv or .json: " + path;
        return false;
    }
    if (*format == ReportFormat::Pdf) return writePdf(path, error, [&](cairo_t* cr) { drawClassPages(cr, children, text); });
    if (*format == ReportFormat::Json) {
        nlohmann::ordered_json j;
        j["children"] = nlohmann::ordered_json::array();
        for (auto& c : children) j["children"].push_back(childJson(c, false));
        return writeText(path, dump(j), error);
    }
    // The names here must stay in the order in which the loop below joins the values.
    std::string csv = "name,folder,slot,language,known,learning,new,askings,quick_rights,days_played,minutes,due_today\n";
    for (auto& c : children) {
        const PlayerSummary& s = c.summary;
        int fresh = 0;
        for (auto& g : s.groups) fresh += g.fresh;
        csv += csvField(c.name) + "," + csvField(c.folder) + "," + std::to_string(s.slot) + "," + csvField(c.languageName) +
               "," + std::to_string(s.known) + "," + std::to_string(s.learning) + "," + std::to_string(fresh) + "," +
               std::to_string(s.askings) + "," + std::to_string(s.fastRights) + "," + std::to_string(s.daysPlayed) + "," +
               numberText(s.minutes, 1) + "," + std::to_string(s.dueToday.size()) + "\n";
    }
    return writeText(path, csv, error);
}

}  // namespace progress
