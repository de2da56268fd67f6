/*
 * Turns errno values into short user-facing reasons, and joins a path and a reason into a read or
 * write failure message; Files.cpp builds its error text from these.
 */
#include "platform/core/FailureText.h"

#include <cerrno>
#include <cstring>

namespace vornakel {

std::string failureReason(int errorNumber)
{
    switch (errorNumber) {
    // Code 0 is what writeWholeFile and overwriteFile pass when a write returned no bytes without
    // setting errno.
    case 0: return "写入中途停止";
    case ENOENT: return "文件夹或文件不存在";
    case ENOTDIR: return "路径中的一项不是文件夹";
    case EACCES:
    case EPERM: return "没有权限";
    case ENOSPC:
    case EDQUOT: return "磁盘已满";
    case EROFS: return "磁盘是只读的";
    case EFBIG: return "文件太大";
    case EISDIR: return "这是一个文件夹";
    case ENAMETOOLONG: return "文件名太长";
    case ENOMEM: return "内存不足";
    default: {
        char text[256];
        // Any other code gets the system's own text from strerror_r.
        return strerror_r(errorNumber, text, sizeof text);
    }
    }
}

std::string cannotWrite(const std::string& path, const std::string& reason)
{
    return "无法写入“" + path + "”：" + reason;
}

std::string cannotRead(const std::string& path, const std::string& reason)
{
    return "无法读取“" + path + "”：" + reason;
}

} // namespace vornakel
