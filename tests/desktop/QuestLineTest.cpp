// The quest lines as the walker reads them: by their structure, so that the lines of the sample
// content and reworded ones read alike, and a line of no known shape reads as unknown.
#include "tests/desktop/QuestLine.h"

#include <gtest/gtest.h>

namespace {

using xdesk::QuestLine;

// Each row is parsed on its own and every public field is compared, so a row also checks that
// fields of other kinds stay at their defaults.
TEST(QuestLine, ReadsWhomWhereHowManyOfWhatByItsStructure)
{
    // One expected reading per row. Empty strings and zeros stand for fields the constructor
    // leaves unset, because it fills only the fields of the shape it matched.
    struct Case {
        const char* text;
        QuestLine::Kind kind;
        const char* who;
        const char* country;
        const char* place;
        const char* goods;
        // count is pieces for HAND_OVER and SELL, pieces a day for FACTORY and dollars for PAY;
        // shape and glaze stay 0 when the line names no stars.
        int count, shape, glaze;
    };
    // Traced examples: "Visit Ms. Tanaka: ..." keeps going past "Ms. " because a title ends no
    // sentence, and having no " to " its name is everything after the first word, "Ms. Tanaka".
    // "Sell 30 Volga Plates in one sale. 3 stars shape ..." expects shape 0 because the stars come
    // after the first sentence and are cut off before the stars are read. "Good luck with the
    // trade" fits no pattern, so it reads as UNKNOWN with every field at its default.
    const Case cases[] = {
        {"Talk to Old Sam: England, Cellar", QuestLine::TALK, "Old Sam", "England", "Cellar", "", 0, 0, 0},
        {"Bring the letter to Frau Keller: Germany, Mission House", QuestLine::TALK, "Frau Keller", "Germany", "Mission House", "", 0, 0, 0},
        {"Visit Ms. Tanaka: Japan, Mission House", QuestLine::TALK, "Ms. Tanaka", "Japan", "Mission House", "", 0, 0, 0},
        {"Report to Hank Miller: USA, Supplier.", QuestLine::TALK, "Hank Miller", "USA", "Supplier", "", 0, 0, 0},
        {"Hand over 10 Sunrise Plates", QuestLine::HAND_OVER, "", "", "", "Sunrise Plates", 10, 0, 0},
        {"Hand over 2 Prairie Cups, 2 stars shape and glaze", QuestLine::HAND_OVER, "", "", "", "Prairie Cups", 2, 2, 2},
        {"Deliver 2 Prairie Cups (shaping 2 stars, glaze 3 stars)", QuestLine::HAND_OVER, "", "", "", "Prairie Cups", 2, 2, 3},
        {"Hand over 40 Ball Clay", QuestLine::HAND_OVER, "", "", "", "Ball Clay", 40, 0, 0},
        {"Sell 20 Jade Palace Plates in one sale", QuestLine::SELL, "", "", "", "Jade Palace Plates", 20, 0, 0},
        {"Factory in England: Sunrise Cups, 1 a day", QuestLine::FACTORY, "", "England", "", "Sunrise Cups", 1, 0, 0},
        {"Factory in England: Rhine Cups, 4 a day, 2 stars shape and glaze", QuestLine::FACTORY, "", "England", "", "Rhine Cups", 4, 2, 2},
        {"Factory in Japan: Sakura Plates, 6 a day, 3 stars glaze", QuestLine::FACTORY, "", "Japan", "", "Sakura Plates", 6, 0, 3},
        {"Pay $2500", QuestLine::PAY, "", "", "", "", 2500, 0, 0},
        {"Have $800 to pay at the report", QuestLine::PAY, "", "", "", "", 800, 0, 0},
        {"Have 10 Sunrise Plates to hand over", QuestLine::HAND_OVER, "", "", "", "Sunrise Plates", 10, 0, 0},
        {"Have 40 White Clay to hand over.", QuestLine::HAND_OVER, "", "", "", "White Clay", 40, 0, 0},
        {"Have 20 Volga Plates, 2 stars shape, to hand over", QuestLine::HAND_OVER, "", "", "", "Volga Plates", 20, 2, 0},
        // Words that explain a line may follow it.
        {"Talk to Old Sam: England, Cellar. He buys plates.", QuestLine::TALK, "Old Sam", "England", "Cellar", "", 0, 0, 0},
        {"Visit Ms. Tanaka: Japan, Mission House (she has work for a trader)", QuestLine::TALK, "Ms. Tanaka", "Japan", "Mission House", "", 0, 0, 0},
        {"Report to Mr. Hartley: England, Mission House. Note: he keeps the hours of a bank.", QuestLine::TALK, "Mr. Hartley", "England", "Mission House", "", 0, 0, 0},
        {"Have 10 Sunrise Plates to hand over. Old Sam waits at the cellar.", QuestLine::HAND_OVER, "", "", "", "Sunrise Plates", 10, 0, 0},
        {"Hand over 10 Sunrise Plates. Old Sam waits at the cellar.", QuestLine::HAND_OVER, "", "", "", "Sunrise Plates", 10, 0, 0},
        {"Sell 30 Volga Plates in one sale. 3 stars shape sell dearer.", QuestLine::SELL, "", "", "", "Volga Plates", 30, 0, 0},
        {"Factory in England: Thames Plates, 5 a day, 2 stars glaze. 3 stars shape take nine puzzles.", QuestLine::FACTORY, "", "England", "", "Thames Plates", 5, 0, 2},
        {"Pay $2500. The guild keeps it.", QuestLine::PAY, "", "", "", "", 2500, 0, 0},
        {"Good luck with the trade", QuestLine::UNKNOWN, "", "", "", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // All rows share one test, so the trace puts the failing line's text into each failure
        // message.
        SCOPED_TRACE(c.text);
        const QuestLine line(c.text);
        // EXPECT rather than ASSERT, so one wrong field still lets the other fields and the
        // remaining rows be checked.
        EXPECT_EQ(line.mKind, c.kind);
        EXPECT_EQ(line.mWho, c.who);
        EXPECT_EQ(line.mCountry, c.country);
        EXPECT_EQ(line.mPlace, c.place);
        EXPECT_EQ(line.mGoods, c.goods);
        EXPECT_EQ(line.mCount, c.count);
        EXPECT_EQ(line.mShape, c.shape);
        EXPECT_EQ(line.mGlaze, c.glaze);
    }
}

} // namespace
