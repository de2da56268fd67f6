#include "SavingFixture.h"

#include "platform/WindowFinder.h"
#include "platform/X11Text.h"

using namespace vornakel;
using namespace vornakel::testing;

TEST(CompoundText, TitlesOfOtherProgramsReadAsUtf8)
{
    // xterm -T 选项 writes WM_NAME as GB2312 in G0.
    EXPECT_EQ(utf8FromCompoundText("\x1B$(AQ!On"), "选项");
    EXPECT_EQ(utf8FromCompoundText("ab\x1B$)A\xD1\xA1\xCF\xEE\x1B-Ac"), "ab选项c");
    EXPECT_EQ(utf8FromCompoundText("x\x1B%G选项\x1B%@y"), "x选项y");
    EXPECT_EQ(utf8FromCompoundText("caf\xE9"), "café");
    EXPECT_EQ(utf8FromCompoundText("\x1B$(B0!"), std::nullopt) << "JIS X 0208 is not known";
    EXPECT_EQ(utf8FromCompoundText("\x1B$(AQ"), std::nullopt) << "half a character";
}

using WindowLookup = SavingFixture; // DISPLAY names no server

TEST_F(WindowLookup, FindsNothingWithoutAnXServer)
{
    EXPECT_EQ(findWindow("(0^_^0)", "选项"), 0u);
}
