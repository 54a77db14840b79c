#pragma once
// Replacing a file whole: the new content goes into a temporary file beside the target, which is
// renamed over the target only once every byte has been written, flushed, synced and closed. A
// save that fails at any point, its last buffered bytes included, leaves an existing target as it
// was and leaves no temporary file behind.
#include <filesystem>
#include <functional>

#include "gdi/stream.h"

// Calls write with a stream over the temporary file, then puts the file in the target's place.
// An existing target keeps its permission bits; a new file gets 0666 less the process's umask (the
// umask itself is never touched, so other threads creating files are not disturbed). A target that
// exists but may not be written by this process is refused, as opening it for writing would be.
//
// Raises EFCreateError ("Cannot create file "<target>". <reason>") when the temporary file cannot
// be made or the target cannot be replaced, EWriteError ("Cannot write file "<target>". <reason>")
// when a write, the flush, the sync or the close fails, and passes on whatever write raises; in
// every case the temporary file is removed first.
void ReplaceFile(const std::filesystem::path& target, const std::function<void(TStream&)>& write);
