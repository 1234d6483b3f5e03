#pragma once
// Every file the program writes goes through here: write beside, flush, rename.
// A crash or a failed write never leaves a half-written file in place; the copy
// beside is hidden (".{name}.tmp-XXXXXX") so nobody takes it for a result.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// Replaces `path` with `bytes` atomically. The folder must exist. When `path` is a symbolic
// link, the file it points to (through any chain of links) is replaced, beside itself, and
// the link stays; a loop of links is an error.
// Only a regular file is replaced: a target of any other kind (a FIFO, a device, a folder)
// fails with "{target} is not a regular file" and is left as it is. The file replaced keeps
// its permission bits and, where the process may set it, its group; a new file gets the
// umask's default, without the group's and others' bits in a folder private to its owner.
// Any other error text is the system's description of the failure.
Result<Unit> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// True for a name this helper gives its temporary copies.
bool is_temporary_copy_name(std::string_view file_name);

// For an orderly exit that does not wait for background writes: deletes the temporary
// copies of the writes still running, and every later write fails, so none outlives the
// process. Answers how many went.
std::size_t abandon_writes_in_flight();

// Deletes the temporary copies left in `dir` by an interrupted write (a kill),
// leaving those of writes still running in this process. Answers how many went.
std::size_t remove_stale_temporary_copies(const std::filesystem::path& dir);

}  // namespace platform
