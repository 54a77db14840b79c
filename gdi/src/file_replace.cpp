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

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void RaiseCreate(const std::filesystem::path& target, int error) {
  throw EFCreateError("Cannot create file \"" + target.string() + "\". " + Reason(error));
}

[[noreturn]] void RaiseWrite(const std::filesystem::path& target, int error) {
  throw EWriteError("Cannot write file \"" + target.string() + "\". " + Reason(error));
}

// The temporary file: buffered like the file stream, but every failure raises at once with the
// target's name, and the end of the buffer is only trusted after Finish.
class TReplacementStream : public TStream {
public:
  TReplacementStream(std::FILE* file, const std::filesystem::path& target) : file_(file), target_(target) {}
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
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_) != static_cast<std::size_t>(count))
      RaiseWrite(target_, errno);
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<std::int64_t>(ftello(file_));
  }
  void SetSize(std::int64_t size) override {
    if (std::fflush(file_) != 0) RaiseWrite(target_, errno);
    if (ftruncate(fileno(file_), static_cast<off_t>(size)) != 0) RaiseWrite(target_, errno);
    if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
  }

  // Flushes, syncs and closes; the file is complete on disk only when this returns.
  void Finish() {
    if (std::fflush(file_) != 0) RaiseWrite(target_, errno);
    // Some file systems cannot sync a file at all; that is no failure of this write.
    if (::fsync(fileno(file_)) != 0 && errno != EINVAL && errno != ENOTSUP) RaiseWrite(target_, errno);
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) RaiseWrite(target_, errno);
  }

private:
  std::FILE* file_;
  const std::filesystem::path& target_;
};

// A hidden name beside the target that nobody uses yet, and the file made under it. open() with
// O_EXCL and 0666 lets the kernel apply the umask, so the umask never has to be read.
int CreateBeside(const std::filesystem::path& target, std::filesystem::path& made) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string stem = "." + target.filename().string();
  if (stem.size() > 200) stem.resize(200);  // room for the suffix within a name's 255 bytes
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::mt19937 random(device());
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    made = folder / name;
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void ReplaceFile(const std::filesystem::path& target, const std::function<void(TStream&)>& write) {
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) RaiseCreate(target, errno);

  std::filesystem::path temporary;
  const int fd = CreateBeside(target, temporary);
  if (fd < 0) RaiseCreate(target, errno);
  try {
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      RaiseCreate(target, error);
    }
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
      const int error = errno;
      ::close(fd);
      RaiseCreate(target, error);
    }
    TReplacementStream stream(file, target);
    write(stream);
    stream.Finish();
    if (std::rename(temporary.c_str(), target.c_str()) != 0) RaiseCreate(target, errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}
