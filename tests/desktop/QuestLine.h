// One line of a quest as the quest tab and the quest's details show it, read as a player reads
// it: whom to see and where ("Talk to Old Sam: England, Cellar"), how many of what to hand over
// or sell, with the stars asked ("Hand over 10 Sunrise Plates, 2 stars shape"), what a factory
// must make and how fast ("Factory in England: Sunrise Cups, 1 a day"), or a sum to pay. Read by
// its structure (a name before "Country, Place", numbers and the goods after them), not by
// whole sentences, so that reworded lines still read.
#pragma once

#include <string>

namespace xdesk {

class QuestLine {
public:
    enum Kind { TALK, HAND_OVER, SELL, FACTORY, PAY, UNKNOWN };

    // The line as shown; UNKNOWN when none of the shapes above fits.
    explicit QuestLine(const std::string& text);

    Kind mKind = UNKNOWN;
    std::string mText;     // as shown
    std::string mWho;      // TALK: the character's name
    std::string mCountry;  // TALK and FACTORY: the country named
    std::string mPlace;    // TALK: the place named ("Cellar", "Supplier", "Mission House")
    std::string mGoods;    // HAND_OVER, SELL, FACTORY: the goods named, as written
    int mCount = 0;        // HAND_OVER, SELL: pieces; FACTORY: pieces a day; PAY: dollars
    int mShape = 0;        // stars of shaping asked; 0 when none is named
    int mGlaze = 0;        // stars of glazing asked; 0 when none is named
};

} // namespace xdesk
