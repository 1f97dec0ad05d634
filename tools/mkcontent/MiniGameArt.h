// The mini-games' pieces and the effects: the covers of Glaze Selection, conveyor belts, stars,
// money, sparks for the particle effects and the cels of bursts and flashes.
#pragma once

#include <cstdint>
#include <string>

#include "tools/mkcontent/Painter.h"
#include "tools/mkcontent/Recipes.h"

namespace mkcontent {

// An upturned bowl over a glaze, opaque over all of its lower part (kind 1-3 picks its glaze).
void DrawCoverBowl(Painter& p, const Cel& cel, int kind);
// A small marker of one chance of Glaze Selection (the program greys it when spent).
void DrawChance(Painter& p, const Cel& cel);
// A conveyor belt's rubber, seamless when laid side by side, its slats a step on in each cel.
void DrawBelt(Painter& p, const Cel& cel);
// A steel roller under the belt, turning over the cels.
void DrawRollers(Painter& p, const Cel& cel);
// The belt's steel: its beam, legs and end housings.
void DrawBeltFrame(Painter& p, const Cel& cel);
// A star, gold, or an empty grey one for 0.
void DrawStar(Painter& p, const Cel& cel, int filled);
// A small heap of gold coins.
void DrawCoins(Painter& p, const Cel& cel);
// A white spark with a bright core and a wide glow, for particles the program tints.
void DrawSpark(Painter& p, const Cel& cel);
// A firework's burst, growing and fading over the cels; seed picks the colours.
void DrawBurst(Painter& p, const Cel& cel, uint32_t seed);
// A gold arrow rising in a glow: something got better.
void DrawRise(Painter& p, const Cel& cel);

// A clock face without its hand; the hand itself, tip up; a brass gear wheel.
void DrawClock(Painter& p, const Cel& cel);
// A clock whose hands are painted on, for a machine that turns no hand of its own.
void DrawDial(Painter& p, const Cel& cel);
void DrawHand(Painter& p, const Cel& cel);
void DrawGear(Painter& p, const Cel& cel, int variant);
// A red ring with a bar across: something missing or not possible.
void DrawLack(Painter& p, const Cel& cel);
// A kiln's flame.
void DrawFlame(Painter& p, const Cel& cel);

// A country's medallion in its accent with a pottery and its name.
void DrawCountryBadge(Painter& p, const Cel& cel, int country, const std::string& name);
// A bonus mini-game: a wooden tile with a gear and a gold star, brighter when hovered.
void DrawBonusRound(Painter& p, const Cel& cel, bool hover);

} // namespace mkcontent
