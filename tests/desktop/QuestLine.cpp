#include "tests/desktop/QuestLine.h"

#include <regex>

namespace xdesk {

namespace {

std::string Trim(const std::string& text)
{
    const size_t from = text.find_first_not_of(" \t");
    const size_t to = text.find_last_not_of(" \t.");
    return from == std::string::npos ? "" : text.substr(from, to - from + 1);
}

// The stars a line asks: "2 stars shape", "3 stars glaze", "2 stars shape and glaze", "shaping 2
// stars", "glaze 3 stars" (with "shape" or "shaping", "star" or "stars").
void ReadStars(const std::string& text, int& shape, int& glaze)
{
    static const std::regex after(R"((\d+) stars? (shap\w*)?( and )?(glaz\w*)?)");
    static const std::regex before(R"((shap|glaz)\w* (\d+) stars?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), after); it != std::sregex_iterator(); ++it) {
        const int n = std::stoi((*it)[1]);
        if ((*it)[2].matched)
            shape = n;
        if ((*it)[4].matched)
            glaze = n;
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), before); it != std::sregex_iterator(); ++it)
        ((*it)[1] == "shap" ? shape : glaze) = std::stoi((*it)[2]);
}

// The line's first sentence: words that explain it may follow a full stop ("..., 2 stars glaze.
// Glaze stars: 2 pieces glazed give one"). A full stop after a title ("Mr.", "Ms.") ends none.
std::string FirstSentence(const std::string& text)
{
    for (size_t at = text.find(". "); at != std::string::npos; at = text.find(". ", at + 1)) {
        const size_t space = text.find_last_of(' ', at);
        const size_t from = space == std::string::npos ? 0 : space + 1;
        const std::string before = text.substr(from, at - from);
        if (before != "Mr" && before != "Mrs" && before != "Ms" && before != "Dr" && before != "St")
            return text.substr(0, at);
    }
    return text;
}

} // namespace

QuestLine::QuestLine(const std::string& shown) : mText(shown)
{
    const std::string text = FirstSentence(shown);
    std::smatch m;
    // "Factory in Country: Goods, N a day[, stars]".
    static const std::regex factory(R"(^\s*Factory in ([^:]+):\s*([^,]+),\s*(\d+) a day(.*)$)");
    if (std::regex_match(text, m, factory)) {
        mKind = FACTORY;
        mCountry = Trim(m[1]);
        mGoods = Trim(m[2]);
        mCount = std::stoi(m[3]);
        ReadStars(m[4], mShape, mGlaze);
        return;
    }
    // "... Name: Country, Place": the name ends the words before the colon, after their last
    // " to " (or their first word: "Visit Name"); the place is a word or two in capitals, and
    // what follows it after a comma, a semicolon or a bracket explains.
    static const std::regex talk(R"(^([^:]*\S)\s*:\s*([A-Z][^,:]*),\s*([A-Z][A-Za-z]*(?: [A-Z][A-Za-z]*)?)\s*(?:[.;,(].*)?$)");
    if (std::regex_match(text, m, talk)) {
        mKind = TALK;
        const std::string before = m[1];
        const size_t to = before.rfind(" to ");
        const size_t space = before.find(' ');
        mWho = Trim(to != std::string::npos ? before.substr(to + 4) : space != std::string::npos ? before.substr(space + 1) : before);
        mCountry = Trim(m[2]);
        mPlace = Trim(m[3]);
        return;
    }
    static const std::regex sell(R"(^\s*Sell (\d+) (.+?) in one sale\b(.*)$)");
    if (std::regex_match(text, m, sell)) {
        mKind = SELL;
        mCount = std::stoi(m[1]);
        mGoods = Trim(m[2]);
        ReadStars(m[3], mShape, mGlaze);
        return;
    }
    // "Pay $N" or "Have $N to pay at the report".
    static const std::regex pay(R"(^\s*(?:Pay|Have) \$(\d+)(?: to pay\b.*)?\s*(?:[.;,(].*)?$)");
    if (std::regex_match(text, m, pay)) {
        mKind = PAY;
        mCount = std::stoi(m[1]);
        return;
    }
    // "Have N Goods[, stars] to hand over", "Hand over N Goods[, stars]" (or "Deliver", "Bring").
    static const std::regex have(R"(^\s*Have (\d+) ([^,(]+?)(,.*?)?,? to hand over\b.*$)");
    static const std::regex hand(R"(^\s*[A-Z][a-z]*(?: over)? (\d+) ([^,(]+)(.*)$)");
    if (std::regex_match(text, m, have) || std::regex_match(text, m, hand)) {
        mKind = HAND_OVER;
        mCount = std::stoi(m[1]);
        mGoods = Trim(m[2]);
        ReadStars(m[3], mShape, mGlaze);
        return;
    }
}

} // namespace xdesk
