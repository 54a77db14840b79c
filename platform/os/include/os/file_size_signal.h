#pragma once
// A file-size limit (ulimit -f, or a quota that enforces one) ends a process with SIGXFSZ in the
// middle of a write by default: the writer never gets to remove its temporary file or to tell the
// user. With the signal ignored the write fails with EFBIG ("File too large") instead, and goes
// the way of every other failed write.
namespace os {

// Called first thing in main, before anything is written.
void IgnoreFileSizeSignal();

// The default disposition again, for a child about to start another program: an ignored signal
// would be passed on through exec to programs that did not ask for it.
void RestoreFileSizeSignal();

}  // namespace os
