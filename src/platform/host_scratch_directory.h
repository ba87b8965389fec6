// Private scratch directories on the host, removed with their content.
#pragma once

#include <memory>
#include <string>

#include "platform/child_process.h"

namespace tamrix::host {

// A new directory under $TMPDIR (else /tmp); nullptr with `error` when none
// can be made there.
std::unique_ptr<ScratchDirectory> MakeScratchDirectory(std::string& error);

// Removes everything in the directory open as `dirFd` (which stays open),
// sub-directories too, without following any symbolic link: a link is
// removed, never what it points to. False when something is left.
bool RemoveDirectoryContent(int dirFd);

}  // namespace tamrix::host
