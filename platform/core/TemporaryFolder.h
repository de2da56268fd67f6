#pragma once
// The folder for temporary files: a private folder of the user's own (mode 0700), inside
// $XDG_RUNTIME_DIR when that is set, else inside $TMPDIR or /tmp. Each running instance of the
// program has a folder of its own in it, so two instances never share a temporary file. Pure
// code: no Qt, no X11.
#include <functional>
#include <string>

namespace vornakel {

struct PrivateFolder {
    std::string path;  // with a trailing "/"; empty when there is none
    std::string error; // why there is none, for the user
};

// Created when missing (also when it went away since the last call); a folder on the way that is
// not a directory of this user's own is refused. Calls give the same folder as long as
// $XDG_RUNTIME_DIR and $TMPDIR stay and it is there.
PrivateFolder temporaryFolder();

// The file of that name in temporaryFolder(); empty text when there is no such folder.
std::string temporaryFilePath(const std::string& name);

// Calls visit with this instance's folder and with the folder of every other instance that has
// ended (its program gone, whatever way it ended), each with a trailing "/". While an ended
// instance's folder is visited, no instance that starts takes it. What running instances use is
// never visited.
void forEachAbandonedTemporaryFolder(const std::function<void(const std::string& folder)>& visit);

// The folder that holds every user's private folder: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
std::string temporaryFolderBase();

} // namespace vornakel
