/*
 * Switches SIGXFSZ, raised when a write passes the file size limit, between ignored and its
 * default action for the whole process.
 */
#include "os/file_size_signal.h"

#include <signal.h>

namespace os {
namespace {
void SetFileSizeSignal(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}
}  // namespace

void IgnoreFileSizeSignal() { SetFileSizeSignal(SIG_IGN); }

void RestoreFileSizeSignal() { SetFileSizeSignal(SIG_DFL); }

}  // namespace os
