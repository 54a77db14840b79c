#include "gdi/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "gdi/exceptions.h"

namespace {

namespace fs = std::filesystem;

// Where a replace failed: putting a file in the target's place, or putting the bytes into it.
enum class TStep { Create, Write };
struct TFailure {
  TStep Step;
  int Error;  // errno
};

[[noreturn]] void Raise(const fs::path& target, const TFailure& failure) {
  const std::string reason = std::strerror(failure.Error);
  if (failure.Step == TStep::Create) throw EFCreateError("Cannot create file \"" + target.string() + "\". " + reason);
  throw EWriteError("Cannot write file \"" + target.string() + "\". " + reason);
}

// The temporary file: buffered like the file stream, but every failure raises at once with the
// target's name and is remembered, and the end of the buffer is only trusted after Finish.
class TReplacementStream : public TStream {
public:
  TReplacementStream(std::FILE* file, const fs::path& target) : file_(file), target_(target) {}
  ~TReplacementStream() override {
    if (file_) std::fclose(file_);
  }
  TReplacementStream(const TReplacementStream&) = delete;
  TReplacementStream& operator=(const TReplacementStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override {
    if (count <= 0) return 0;
    return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_));
  }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (count <= 0) return 0;
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_) != static_cast<std::size_t>(count)) Fail(errno);
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<std::int64_t>(ftello(file_));
  }
  void SetSize(std::int64_t size) override {
    if (std::fflush(file_) != 0) Fail(errno);
    if (ftruncate(fileno(file_), static_cast<off_t>(size)) != 0) Fail(errno);
    if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
  }

  // Flushes, syncs and closes; the file is complete on disk only when this returns. A write that
  // failed before, even one its writer caught and went on from, fails it.
  void Finish() {
    if (failure_) Raise(target_, *failure_);
    if (std::fflush(file_) != 0) Fail(errno);
    // Some file systems cannot sync a file at all; that is no failure of this write.
    if (::fsync(fileno(file_)) != 0 && errno != EINVAL && errno != ENOTSUP) Fail(errno);
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) Fail(errno);
  }

  // The failure this stream raised, if any.
  const std::optional<TFailure>& Failure() const { return failure_; }

private:
  [[noreturn]] void Fail(int error) {
    failure_ = TFailure{TStep::Write, error};
    Raise(target_, *failure_);
  }

  std::FILE* file_;
  const fs::path& target_;
  std::optional<TFailure> failure_;
};

// A hidden name beside the target that nobody uses yet, and the file made under it, both named in
// the folder that folderFd holds (AT_FDCWD: as named). open() with O_EXCL and 0666 lets the kernel
// apply the umask, so the umask never has to be read.
int CreateBeside(int folderFd, const fs::path& target, fs::path& made) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string stem = "." + target.filename().string();
  // Room for the suffix within a name's 255 bytes, cut between two characters of a UTF-8 name.
  constexpr std::size_t kLongestStem = 200;
  if (stem.size() > kLongestStem) {
    std::size_t cut = kLongestStem;
    while (cut > 1 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::mt19937 random(device());
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    made = folder / name;
    const int fd = ::openat(folderFd, made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporary file when it leaves scope without having been renamed.
struct TRemoveUnlessKept {
  int FolderFd;
  const fs::path& Path;
  bool Kept = false;
  ~TRemoveUnlessKept() {
    if (!Kept) ::unlinkat(FolderFd, Path.c_str(), 0);
  }
};

// One replace of the target named in the folder that folderFd holds (AT_FDCWD: as named); shown
// is its name in the messages. Its own failures come back as their step and errno; whatever write
// raises passes on. Either way no temporary file is left behind.
std::optional<TFailure> Replace(int folderFd, const fs::path& target, const fs::path& shown,
                                std::optional<fs::perms> mode, const std::function<void(TStream&)>& write) {
  struct stat existing {};
  const bool exists = ::fstatat(folderFd, target.c_str(), &existing, 0) == 0;
  // A folder is never replaced, also when a link at the name leads to it: the rename would put the
  // file in the link's place (with the folder's mode bits) where a real folder refuses it.
  if (exists && S_ISDIR(existing.st_mode)) return TFailure{TStep::Create, EISDIR};
  if (exists && ::faccessat(folderFd, target.c_str(), W_OK, AT_EACCESS) != 0) return TFailure{TStep::Create, errno};

  fs::path temporary;
  const int fd = CreateBeside(folderFd, target, temporary);
  if (fd < 0) return TFailure{TStep::Create, errno};
  TRemoveUnlessKept removal{folderFd, temporary};
  // Before the first byte: the content is never readable beyond the bits it is meant to have.
  if (mode || exists) {
    const mode_t bits = mode ? static_cast<mode_t>(*mode & fs::perms::mask) : existing.st_mode & 07777;
    if (::fchmod(fd, bits) != 0) {
      const int error = errno;
      ::close(fd);
      return TFailure{TStep::Create, error};
    }
  }
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    const int error = errno;
    ::close(fd);
    return TFailure{TStep::Create, error};
  }
  TReplacementStream stream(file, shown);
  try {
    write(stream);
    stream.Finish();
  } catch (const EWriteError&) {
    if (!stream.Failure()) throw;  // the writer's own
    return stream.Failure();
  }
  if (::renameat(folderFd, temporary.c_str(), folderFd, target.c_str()) != 0) return TFailure{TStep::Create, errno};
  removal.Kept = true;
  return std::nullopt;
}

}  // namespace

void ReplaceFile(const fs::path& target, const std::function<void(TStream&)>& write) {
  if (const std::optional<TFailure> failure = Replace(AT_FDCWD, target, target, std::nullopt, write))
    Raise(target, *failure);
}

bool ReplaceFile(const fs::path& target, std::string_view bytes, std::optional<fs::perms> mode, std::error_code& ec) {
  return ReplaceFileAt(AT_FDCWD, target, bytes, mode, ec);
}

bool ReplaceFileAt(int folderFd, const fs::path& name, std::string_view bytes, std::optional<fs::perms> mode,
                   std::error_code& ec) {
  const std::optional<TFailure> failure = Replace(folderFd, name, name, mode, [bytes](TStream& stream) {
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  });
  ec = failure ? std::error_code(failure->Error, std::generic_category()) : std::error_code();
  return !failure;
}
