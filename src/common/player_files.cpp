// The player's files: reads bounded to regular files and a ceiling, writes whole or not at all.
#include "common/player_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace brinwick {

namespace {

// An open descriptor closed when it goes.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Why(const std::filesystem::path& path, const std::string& what) { return path.string() + ": " + what; }

// Opens `path` for reading without waiting (a pipe with no writer would block an ordinary open)
// and checks that it is a regular file; its size in `size`.
bool OpenRegular(const std::filesystem::path& path, Descriptor* d, uint64_t* size, std::string* error, bool* missing) {
  if (missing) *missing = false;
  d->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (d->fd < 0) {
    if (missing) *missing = errno == ENOENT;
    *error = Why(path, std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(d->fd, &st) != 0) {
    *error = Why(path, std::strerror(errno));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = Why(path, "is a folder, not a file");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = Why(path, "is a device, a pipe or a socket, not a file");
    return false;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

// Reads at most `limit` bytes from `fd`; the bytes read, or false on a read error.
bool ReadUpTo(int fd, size_t limit, std::string* bytes, const std::filesystem::path& path, std::string* error) {
  bytes->clear();
  char buffer[65536];
  while (bytes->size() < limit) {
    const size_t want = std::min(sizeof buffer, limit - bytes->size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Why(path, std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool ReadRegularFile(const std::filesystem::path& path, size_t ceiling, std::string* bytes, std::string* error,
                     bool* missing) {
  Descriptor d;
  uint64_t size = 0;
  if (!OpenRegular(path, &d, &size, error, missing)) return false;
  if (size > ceiling) {
    *error = Why(path, "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(ceiling) +
                           " this file can have");
    return false;
  }
  // One byte past the ceiling tells a file that grew while it was read.
  if (!ReadUpTo(d.fd, ceiling + 1, bytes, path, error)) return false;
  if (bytes->size() > ceiling) {
    bytes->clear();
    *error = Why(path, "grew past " + std::to_string(ceiling) + " bytes while it was read");
    return false;
  }
  return true;
}

bool ReadRegularPrefix(const std::filesystem::path& path, size_t count, std::string* bytes, uint64_t* size,
                       std::string* error) {
  Descriptor d;
  if (!OpenRegular(path, &d, size, error, nullptr)) return false;
  return ReadUpTo(d.fd, count, bytes, path, error);
}

bool WriteFileWhole(const std::filesystem::path& path, const std::string& bytes, bool replace, std::string* error,
                    bool* exists) {
  if (exists) *exists = false;
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path;
    temp += ".new." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = Why(temp, std::string("cannot be made: ") + std::strerror(errno));
    return false;
  }
  std::string problem;
  for (size_t done = 0; done < bytes.size() && problem.empty();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) problem = std::strerror(n < 0 ? errno : ENOSPC);
    else done += static_cast<size_t>(n);
  }
  if (problem.empty() && ::fsync(fd) != 0) problem = std::strerror(errno);
  if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
  if (problem.empty()) {
    if (replace) {
      if (::rename(temp.c_str(), path.c_str()) != 0) problem = std::strerror(errno);
    } else if (::link(temp.c_str(), path.c_str()) == 0) {
      ::unlink(temp.c_str());
    } else if (errno == EEXIST) {
      // A hard link never takes a name in use: a file that appeared meanwhile stays.
      if (exists) *exists = true;
      problem = std::strerror(EEXIST);
    } else {
      // A file system without hard links: the name is looked at just before the rename.
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) {
        if (exists) *exists = true;
        problem = std::strerror(EEXIST);
      } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        problem = std::strerror(errno);
      }
    }
  }
  if (!problem.empty()) ::unlink(temp.c_str());
  if (problem.empty()) return true;
  *error = Why(path, "cannot be written: " + problem);
  return false;
}

std::string Shortened(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t cut = limit > 3 ? limit - 3 : 0;
  // Never in the middle of a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

}  // namespace brinwick
