// Recipes of the larger pictures: panels and frames, parchment pages with written text, the
// head-up display bar, full-screen backgrounds, splashes, the main menu's picture and the soft
// particle.
#pragma once

#include <string>
#include <vector>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"
#include "tools/mkcontent/Widgets.h"

namespace mkcontent {

// The seed of a picture's grain and scatter, from its path: the same picture every run.
uint32_t SeedOf(const std::string& path);

// The company identity screen behind the program's choosers (the caption is its title).
void DrawCompany(Painter& p, const Cel& cel, const std::string& title, uint32_t seed);
// A parchment (or dark wood) panel in a wooden frame; each inset is a place where the program
// writes on the other ground: a dark wood plate on parchment, a porcelain field on dark wood.
// The frame is as wide as given, or 0: 3, 6 or 10 px as the panel's size picks.
void DrawPanel(Painter& p, const Cel& cel, const std::string& title, bool dark, const std::vector<Box>& insets = {},
               double frame = 0);
void DrawPaper(Painter& p, const Cel& cel, const std::string& text);
// A porcelain well sunk into the surface, or a dark wood one for light words the program writes.
void DrawSlot(Painter& p, const Cel& cel, const std::string& caption, bool dark);
// A parchment panel with seats: in each box the panel and its frame give way to a flat dark
// plinth with a gold rim, where the program stands a picture that would otherwise cross the
// frame; a box at the picture's edge opens through the frame there.
void DrawSeatedPanel(Painter& p, const Cel& cel, const std::vector<Box>& seats);
// A porcelain well with each box cut out of it, clear, the rim running round the cut: room for a
// picture the program draws over the well's corner.
void DrawCutSlot(Painter& p, const Cel& cel, const std::vector<Box>& cuts);
void DrawLetter(Painter& p, const Cel& cel, const std::string& body);
void DrawHighlight(Painter& p, const Cel& cel, Look look);
void DrawNote(Painter& p, const Cel& cel);
void DrawPlaque(Painter& p, const Cel& cel, const std::string& caption);
void DrawHud(Painter& p, const Cel& cel);
void DrawDateStrip(Painter& p, const Cel& cel);
// 'veiled': the screen lays half-black over the picture, so the heading is written brighter
// on a darker board to read as well under the veil.
void DrawBackdrop(Painter& p, const Cel& cel, const std::string& title, uint32_t seed, bool veiled = false);
void DrawSplash(Painter& p, const Cel& cel, const std::string& lines, uint32_t seed);
void DrawLoading(Painter& p, const Cel& cel, uint32_t seed);
// 'welcome': the first line of the greeting on the ribbon, above the name the program writes;
// empty where the program writes both lines itself (the main menu welcomes a new player and a
// returning one differently).
void DrawMenuBackground(Painter& p, const Cel& cel, uint32_t seed, const std::string& welcome);
// A parchment page in a wood frame with the text of content/art/<name>.txt: its first line is
// the title, "## " starts a heading, an empty line ends a paragraph, "|" splits two columns.
void DrawSheet(Painter& p, const Cel& cel, const std::string& file);
void DrawSoft(Painter& p, const Cel& cel);
// Soft rays turning around a clear middle that a picture of up to 400 x 400 px fills.
void DrawHalo(Painter& p, const Cel& cel);
// The writing desk under the story's letter, the letter's own things on its right.
void DrawDesk(Painter& p, const Cel& cel, uint32_t seed);
void DrawWare(Painter& p, double cx, double baseY, double size, int kind, Colour glaze);

} // namespace mkcontent
