/*
 * Checks that failureReason gives a fixed Chinese phrase for common errno values, with several
 * values sharing one phrase, and some other non-empty text for the rest.
 */
#include "platform/core/FailureText.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace vornakel;

TEST(FailureText, CommonCausesAreSaidInChineseAndTheRestInTheSystemsWords)
{
    const struct {
        int error;
        const char* said;
    } cases[] = {
        {ENOENT, "文件夹或文件不存在"}, {ENOTDIR, "路径中的一项不是文件夹"}, {EACCES, "没有权限"},
        {EPERM, "没有权限"},           {ENOSPC, "磁盘已满"},             {EDQUOT, "磁盘已满"},
        {EROFS, "磁盘是只读的"},       {EFBIG, "文件太大"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureReason(c.error), c.said) << c.error;
    EXPECT_FALSE(failureReason(EXDEV).empty());
    // Differing from the disk-full text shows EXDEV is not folded into one of the listed phrases.
    EXPECT_NE(failureReason(EXDEV), failureReason(ENOSPC));
}
