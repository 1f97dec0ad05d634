// What the two sources of the campaign walker share: the pace it keeps, counted in the game's
// updates, and the names it writes into its messages.
#pragma once

#include "game/shell/GameApp.h"
#include "tests/desktop/BowlMemory.h"

#include <string>

namespace xdesk::walker {

using Quor::GameApp;

// Updates let pass after a press, and a place panel is given to come in before it is used.
inline constexpr int kPace = 25;
// Updates before a control that could not be clicked is looked for again.
inline constexpr int kRetry = 5;
// Scrollbar pages turned looking for one card, country or blueprint before it counts as missing.
inline constexpr int kMaxPages = 200;
inline constexpr int kSettle = 60;
// Updates between two clicks in a mini-game: a click every half second, a swap a second.
inline constexpr int kMovePace = 50;
// Updates of a round of a mini-game before its first move: a person takes in the board.
inline constexpr int kFirstSecond = 100;
// Updates a piece must have been on the screen before a person acts on it: a quarter second.
inline constexpr int kLookUpdates = BowlMemory::kLookUpdates;
// What a careful player spends finding each tile to place or bowl to open (5 s), and the games of
// one kind a star count asked must be reached in.
inline constexpr int kCarefulFind = 500;
inline constexpr int kCarefulTries = 2;
// What a careful player looks at the Production Machine's chute before each pick, the first piece
// of a swap and its partner alike (1.5 s): rows drop in meanwhile, and the click goes where the
// piece it looked at has moved with its row.
inline constexpr int kCarefulMachineLook = 150;
// A ticket not read yet: dearer than any the map shows.
inline constexpr int kUnknownTicket = 1 << 24;
// Updates a board of covered bowls may stand with nothing known to open before the walk stops.
inline constexpr int kStall = 300;
// Mini-games one set-up may take before the walk counts as stuck: a game that ends short of what
// is asked is played again, as a player does.
inline constexpr int kGamesPerSetUp = 8;
// Plans of one kind in a row before the walk counts as stuck.
inline constexpr int kRepeats = 150;
// Times a place, the world map or a mini-game is looked at in each country.
inline constexpr int kLooksAtPlace = 3;
// Materials bought beyond the need, so that a second journey is rarely needed.
inline constexpr int kSpare = 10;

inline std::string CountryName(const GameApp& game, int country)
{
    auto record = game.countryMapTable.find(country);
    return record != game.countryMapTable.end() ? record->second.Name : "country " + std::to_string(country);
}

inline std::string MaterialName(const GameApp& game, int material)
{
    auto record = game.sourceTable.find(material);
    return record != game.sourceTable.end() ? record->second.Name : "material " + std::to_string(material);
}

inline std::string ProductName(const GameApp& game, int product)
{
    auto record = game.blueprintTable.find(product);
    return record != game.blueprintTable.end() ? "the " + record->second.Name : "product " + std::to_string(product);
}

} // namespace xdesk::walker
