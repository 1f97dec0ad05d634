// The descriptor language: splitting files into commands, the tokeniser, defines, conversions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Common.h"
#include "resources/DescParser.h"
#include "tests/support/TestSupport.h"

using namespace Quor;

namespace {

// Records every command as text; "Define name value" stores a define.
class RecordingParser : public DescParser {
public:
    // Text of each command in the order handled, the line each was on, and the last error together
    // with its line.
    std::vector<std::string> mCommands;
    std::vector<int> mLines;
    std::string mErrorWhere;

    // Takes the first element to be a word; ParseDescriptorLine refuses a line that starts with a
    // list before it gets here. Define names are upper-cased so lookups ignore case, and the old
    // value is deleted before the copy replaces it.
    bool HandleCommand(const ListDataElement& params) override {
        mCommands.push_back(DataElementToString(&params));
        mLines.push_back(mCurrentLineNum);
        const auto& v = params.mElementVector;
        auto* first = static_cast<const SingleDataElement*>(v[0]);
        if (StringToUpper(first->mString) == "DEFINE" && v.size() == 3 && !v[1]->mIsList) {
            std::string name = StringToUpper(static_cast<const SingleDataElement*>(v[1])->mString);
            delete mDefineMap[name];
            mDefineMap[name] = v[2]->Duplicate();
        }
        // Matched with exact case, unlike Define.
        if (first->mString == "Fail") return Error("Command Failed");
        return true;
    }
    bool Error(const std::string& text) override {
        // Adds the line current when the error arose; the base Error still sets mError to the bare
        // text.
        mErrorWhere = text + " at line " + std::to_string(mCurrentLineNum);
        return DescParser::Error(text);
    }

    // Parses one text into a value: a word, or the list of everything in it.
    ListDataElement Parse(const std::string& text) {
        ListDataElement list;
        // False as the third argument, as in every test here.
        EXPECT_TRUE(ParseToList(text, &list, false, nullptr)) << text << ": " << mError;
        return list;
    }
};

} // namespace

TEST(DescParser, SplitsAFileIntoCommands) {
    quortest::TempDir dir;
    quortest::WriteFile(dir.File("f.txt"), std::string(
        "# a comment line; not a command\r\n"
        "Define Size 12;  # comment after a command\n"
        "  Text 'a;b' x#y\n"
        "     (1 2);\n"
        "\n"
        "Quote 'it''s' \"say \\\"hi\\\"\";\n"
        "Last one"));
    RecordingParser p;
    ASSERT_TRUE(p.LoadDescriptor(dir.File("f.txt"))) << p.mError;
    // Quotes stay in the command text, and escaped double quotes lose their backslashes.
    EXPECT_EQ(p.mCommands, (std::vector<std::string>{
                               "(Define, Size, 12)",
                               "(Text, 'a;b', x#y, (1, 2))",
                               "(Quote, 'it''s', \"say \"hi\"\")",
                               "(Last, one)",
                           }));
    EXPECT_EQ(p.mLines, (std::vector<int>{2, 3, 6, 7}));
    // After a load the current line is reset to 0 and emptied.
    EXPECT_EQ(p.mCurrentLineNum, 0);
    EXPECT_EQ(p.mCurrentLine, "");
    ASSERT_NE(p.GetDefine("size"), nullptr);
}

TEST(DescParser, AFailingCommandStopsTheFile) {
    quortest::TempDir dir;
    quortest::WriteFile(dir.File("f.txt"), std::string("Define A 1;\nFail now;\nDefine B 2;"));
    RecordingParser p;
    EXPECT_FALSE(p.LoadDescriptor(dir.File("f.txt")));
    EXPECT_EQ(p.mError, "Command Failed");
    EXPECT_EQ(p.mErrorWhere, "Command Failed at line 2");
    // The define made before the failing command stays; the command after it never runs.
    EXPECT_NE(p.GetDefine("A"), nullptr);  // commands before the failure keep their effects
    EXPECT_EQ(p.GetDefine("B"), nullptr);

    quortest::WriteFile(dir.File("g.txt"), std::string("Ok;\n\nBad (x;\nNever;"));
    RecordingParser q;
    EXPECT_FALSE(q.LoadDescriptor(dir.File("g.txt")));
    EXPECT_EQ(q.mErrorWhere, "Unterminated List at line 3");
    EXPECT_EQ(q.mCommands.size(), 1u);

    // A missing file also fails.
    EXPECT_FALSE(q.LoadDescriptor(dir.File("missing.txt")));
}

TEST(DescParser, TokenisesWordsAndLists) {
    struct Case {
        const char* text;
        const char* parsed;  // DataElementToString of the list, or the error text
        bool ok;
    } cases[] = {
        {"a b,c\td\ne", "(a, b, c, d, e)", true},
        {"a (b c) d", "(a, (b, c), d)", true},
        {"(b)c", "((b), c)", true},
        {"a ((1,2),(3)) ()", "(a, ((1, 2), (3)), ())", true},
        {"'x y;(z)' \"q'r\"", "('x y;(z)', \"q'r\")", true},
        {"a\\ b \\(c\\)", "(a b, (c))", true},
        {"a\r b", "(a\r, b)", true},
        {"", "()", true},
        {"a(b)", "Unexpected List Start", false},
        {"a)", "Unexpected List End", false},
        {"a (b", "Unterminated List", false},
        {"'abc", "Unterminated Single Quotes", false},
        {"\"abc", "Unterminated Double Quotes", false},
        {"('abc)", "Unterminated Single Quotes", false},
    };
    for (const Case& c : cases) {
        RecordingParser p;
        ListDataElement list;
        bool ok = p.ParseToList(c.text, &list, false, nullptr);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(ok ? p.DataElementToString(&list) : p.mError, c.parsed) << c.text;
    }
}

// Lists nest 200 deep; deeper nesting, written out or built by putting defined lists inside
// each other, is refused with its error instead of running the parser out of stack.
TEST(DescParser, BoundsListNesting) {
    // Wraps the inner text in depth levels of parentheses.
    auto nested = [](int depth, const std::string& inner) {
        return std::string(size_t(depth), '(') + inner + std::string(size_t(depth), ')');
    };
    {
        RecordingParser p;
        ListDataElement list;
        EXPECT_TRUE(p.ParseToList(nested(200, "7"), &list, false, nullptr)) << p.mError;
        // The whole text is itself read as a list, so the printed form has one pair of parentheses
        // more than the text.
        EXPECT_EQ(p.DataElementToString(&list), "(" + nested(200, "7") + ")");
        ListDataElement copy;
        EXPECT_TRUE(p.DataToList(list.mElementVector[0], &copy)) << p.mError;
    }
    // Deeper than 200 is refused, also when never closed or when it follows a command word; 100000
    // levels checks that refusal comes before the stack runs out.
    for (const std::string& text : {nested(201, ""), nested(100000, "x"), std::string(100000, '('),
                                    "Cmd " + nested(100000, "")}) {
        RecordingParser p;
        ListDataElement list;
        EXPECT_FALSE(p.ParseToList(text, &list, false, nullptr)) << text.size();
        EXPECT_EQ(p.mError, "List Nesting Too Deep") << text.size();
    }
    // A defined list put in place of its name counts with its own levels.
    RecordingParser p;
    EXPECT_TRUE(p.ParseDescriptorLine("Define A " + nested(150, "x")));
    // 50 levels around A plus A's own 150 make 200, allowed; 51 make 201, refused.
    ListDataElement deep = p.Parse(nested(50, "A"));
    ListDataElement resolved;
    EXPECT_TRUE(p.DataToList(deep.mElementVector[0], &resolved)) << p.mError;
    ListDataElement deeper = p.Parse(nested(51, "A"));
    ListDataElement refused;
    EXPECT_FALSE(p.DataToList(deeper.mElementVector[0], &refused));
    EXPECT_EQ(p.mError, "List Nesting Too Deep");
    p.mError.clear();
    StringVector words;
    // Turning the same value into words meets the same limit.
    EXPECT_FALSE(p.DataToStringVector(deeper.mElementVector[0], &words));
    EXPECT_EQ(p.mError, "List Nesting Too Deep");
    // A file of 100,000 nested lists stops at its command with the same error.
    quortest::TempDir dir;
    quortest::WriteFile(dir.File("deep.txt"), "Ok 1;\nCmd " + nested(100000, "") + ";\nNever 2;");
    RecordingParser f;
    EXPECT_FALSE(f.LoadDescriptor(dir.File("deep.txt")));
    EXPECT_EQ(f.mErrorWhere, "List Nesting Too Deep at line 2");
    // Only the command before the deep one ran.
    EXPECT_EQ(f.mCommands, std::vector<std::string>{"(Ok, 1)"});
}

// Resolving names copies their values, so the copy is bounded like the defines themselves: a
// list naming a large define twice is refused, once is not.
TEST(DescParser, BoundsResolvedValues) {
    RecordingParser p;
    std::string big = "(";
    // Each "1 " adds one item; one copy of the define fits the limit, while naming it twice is
    // refused with Value Too Large.
    for (size_t i = 0; i < DescParser::MAX_VALUE_SIZE / 4; i++) big += "1 ";
    ASSERT_TRUE(p.ParseDescriptorLine("Define A " + big + ")"));
    StringVector words;
    ListDataElement once = p.Parse("(A)");
    ListDataElement twice = p.Parse("(A A)");
    ListDataElement resolved;
    EXPECT_TRUE(p.DataToList(once.mElementVector[0], &resolved)) << p.mError;
    EXPECT_FALSE(p.DataToList(twice.mElementVector[0], &resolved));
    EXPECT_EQ(p.mError, "Value Too Large");
    p.mError.clear();
    EXPECT_FALSE(p.DataToStringVector(twice.mElementVector[0], &words));
    EXPECT_EQ(p.mError, "Value Too Large");
}

TEST(DescParser, ExecutesOneCommandLine) {
    RecordingParser p;
    // A blank line is accepted and runs no command.
    EXPECT_TRUE(p.ParseDescriptorLine("   "));
    EXPECT_TRUE(p.mCommands.empty());
    // A line that starts with a list has no command word.
    EXPECT_FALSE(p.ParseDescriptorLine("(x) y"));
    EXPECT_EQ(p.mError, "Missing Command");
    EXPECT_TRUE(p.ParseDescriptorLine("Go 1"));
    EXPECT_EQ(p.mCommands, std::vector<std::string>{"(Go, 1)"});
}

TEST(DescParser, UnquotesAndResolvesDefines) {
    RecordingParser p;
    struct Quote {
        const char* word;
        const char* plain;
    } quotes[] = {
        {"'it''s'", "it's"}, {"\"a b\"", "a b"}, {"plain", "plain"}, {"'x'", "x"}, {"'a\"b'", "a\"b"},
    };
    // Inside single quotes a doubled quote becomes one; the quotes of the other kind inside are
    // left as they are.
    for (const Quote& q : quotes) EXPECT_EQ(p.Unquote(q.word), q.plain) << q.word;

    // Numbers, signed or not, and quoted words are immediate values; names, a parenthesis and the
    // empty word are not.
    for (const char* word : {"1", "-2", "+3", "'q'", "\"q\""}) EXPECT_TRUE(p.IsImmediate(word)) << word;
    for (const char* word : {"name", "_1", "(", ""}) EXPECT_FALSE(p.IsImmediate(word)) << word;

    ASSERT_TRUE(p.ParseDescriptorLine("Define Name 'Arial'"));
    ASSERT_TRUE(p.ParseDescriptorLine("Define Sizes (10, 0x10, -3)"));
    ASSERT_TRUE(p.ParseDescriptorLine("Define Mixed (1, (2))"));
    ASSERT_TRUE(p.ParseDescriptorLine("Define Both (Name, 'lit', 7, Sizes)"));

    ListDataElement resolved;
    // Names are replaced case-insensitively by their values, with quotes kept ('Arial'), a quoted
    // literal is unquoted (x'y), numbers pass through, and a defined list inside a list is put in
    // whole.
    ListDataElement source = p.Parse("name 'x''y' 5 (SIZES)");
    ASSERT_TRUE(p.DereferenceList(&source, &resolved));
    EXPECT_EQ(p.DataElementToString(&resolved), "('Arial', x'y, 5, ((10, 0x10, -3)))");
    ListDataElement unknown = p.Parse("name Nope");
    ListDataElement out;
    // Here an unknown name is an error, while DataToString below takes an undefined word as a
    // literal.
    EXPECT_FALSE(p.DereferenceList(&unknown, &out));
    EXPECT_EQ(p.mError, "Unable to Dereference \"Nope\"");

    ListDataElement words = p.Parse("Name 'quoted' Sizes Mixed Undefined");
    const auto& w = words.mElementVector;
    std::string s;
    EXPECT_TRUE(p.DataToString(w[0], &s));
    EXPECT_EQ(s, "Arial");
    EXPECT_TRUE(p.DataToString(w[1], &s));
    EXPECT_EQ(s, "quoted");
    EXPECT_FALSE(p.DataToString(w[2], &s));  // a define that is a list
    EXPECT_TRUE(p.DataToString(w[4], &s));   // an undefined word is a literal
    EXPECT_EQ(s, "Undefined");

    IntVector ints;
    // Hex is accepted: 0x10 gives 16.
    EXPECT_TRUE(p.DataToIntVector(w[2], &ints));
    EXPECT_EQ(ints, (IntVector{10, 16, -3}));
    ListDataElement literal = p.Parse("(1 +2)");
    EXPECT_FALSE(p.DataToIntVector(literal.mElementVector[0], &ints));  // '+' is immediate, not a number
    DoubleVector doubles;
    ListDataElement reals = p.Parse("(1.5 -.25 3)");
    EXPECT_TRUE(p.DataToDoubleVector(reals.mElementVector[0], &doubles));
    EXPECT_EQ(doubles, (DoubleVector{1.5, -0.25, 3.0}));

    // The stale entry shows the output is cleared even when the conversion fails.
    StringVector strings{"stale"};
    EXPECT_FALSE(p.DataToStringVector(w[3], &strings));  // an item that is a list
    EXPECT_TRUE(strings.empty());
    EXPECT_FALSE(p.DataToStringVector(w[0], &strings));  // a define that is a single value
    EXPECT_FALSE(p.DataToStringVector(w[4], &strings));
    EXPECT_EQ(p.mError, "Unable to Dereference \"Undefined\"");
    ListDataElement both = p.Parse("(Name 'lit' 7)");
    EXPECT_TRUE(p.DataToStringVector(both.mElementVector[0], &strings));
    // The define's value keeps its quotes, while the literal is unquoted.
    EXPECT_EQ(strings, (StringVector{"'Arial'", "lit", "7"}));

    ListDataElement list;
    EXPECT_TRUE(p.DataToList(w[3], &list));
    EXPECT_EQ(p.DataElementToString(&list), "(1, (2))");
    EXPECT_FALSE(p.DataToList(w[0], &list));
    EXPECT_TRUE(p.DataToList(both.mElementVector[0], &list));
    EXPECT_EQ(p.DataElementToString(&list), "('Arial', lit, 7)");
}

TEST(DescParser, ListValuesCopyDeeply) {
    RecordingParser p;
    ListDataElement a = p.Parse("x (y (z))");
    // Copy construction, assignment and Duplicate each make their own copy: emptying a afterwards
    // leaves all three unchanged.
    ListDataElement b(a);
    ListDataElement c;
    c = a;
    ListDataElement& same = c;
    c = same;  // assigning a list to itself keeps it
    std::unique_ptr<DataElement> d(a.Duplicate());
    a = ListDataElement();
    EXPECT_EQ(p.DataElementToString(&b), "(x, (y, (z)))");
    EXPECT_EQ(p.DataElementToString(&c), "(x, (y, (z)))");
    EXPECT_EQ(p.DataElementToString(d.get()), "(x, (y, (z)))");
    EXPECT_TRUE(d->mIsList);
}
