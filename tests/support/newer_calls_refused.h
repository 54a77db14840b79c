#pragma once
// A system-call filter as some container runtimes and service managers install it: every call
// newer than the ones it lists is answered with EPERM, as if it were forbidden, not with ENOSYS,
// as if the kernel lacked it. clone3 alone is answered with ENOSYS, as those runtimes do: the C
// library falls back to clone only on ENOSYS, and no thread could be made otherwise. The filter
// holds for the calling thread and every process it starts from then on.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace newer_calls {

// The first call the filter answers: pidfd_send_signal, of Linux 5.1.
inline constexpr unsigned kFirstRefused = 424;

// Installs the filter; false with why where it cannot be installed here.
inline bool Refuse(std::string& why) {
#if defined(__x86_64__)
  struct sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      // x32 calls carry a high bit and come after: they are refused as well.
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kFirstRefused, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
#else
  why = "the filter is written for x86_64";
  return false;
#endif
}

}  // namespace newer_calls
