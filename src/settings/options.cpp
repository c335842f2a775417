// Options: the settings record, the high-score table's defaults and Config.cfg.
#include "settings/options.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "common/player_files.h"

namespace brinwick {

namespace {

// Every text of the file is stored with its bytes XORed with this.
constexpr uint8_t kTextMask = 0xB7;

// The longest file a reader can use: three flags, a name, ten entries, each text at most 255.
constexpr size_t kLongestConfig = 3 + 256 + kHighScoreCount * (256 + 4);
// A file larger than this is no Config.cfg at all and is not read.
constexpr size_t kMaxConfigFile = 1u << 20;

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  out.push_back(static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(text[i]) ^ kTextMask);
}

void PutScore(std::vector<uint8_t>& out, int32_t score) {
  const auto u = static_cast<uint32_t>(score);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

// Reads the file's fields in order; each Take fails, consuming nothing, when its field is not
// there whole.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  bool TakeFlag(bool& flag) {
    if (pos_ + 1 > bytes_.size()) return false;
    flag = bytes_[pos_++] == 1;
    return true;
  }

  bool TakeText(std::string& text) {
    if (pos_ + 1 > bytes_.size()) return false;
    const size_t n = bytes_[pos_];
    if (pos_ + 1 + n > bytes_.size()) return false;
    text.resize(n);
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(bytes_[pos_ + 1 + i] ^ kTextMask);
    pos_ += 1 + n;
    return true;
  }

  // A name and its score, both or neither.
  bool TakeEntry(HighScoreEntry& entry) {
    const size_t start = pos_;
    std::string name;
    if (!TakeText(name) || pos_ + 4 > bytes_.size()) {
      pos_ = start;
      return false;
    }
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[pos_ + static_cast<size_t>(i)]) << (8 * i);
    pos_ += 4;
    entry.Name = std::move(name);
    entry.Score = static_cast<int32_t>(u);
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// A temporary file of this writer's own beside `path`, "NAME.new.PID.N", made exclusively so
// that two programs (or two writes) in one folder never share one; -1 with errno on failure.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path* temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path;
    *temp += ".new." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // A name left by a killed program whose process id has come round again: take the next.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes the temporary files beside `path` that writers killed in the middle of a write left
// behind: those whose process id no longer runs. A live writer's file is never touched.
void RemoveStaleTemporaries(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::string prefix = path.filename().string() + ".new.";
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos) continue;
    if (rest.find_first_not_of("0123456789") != dot || dot > 9) continue;
    if (rest.find_first_not_of("0123456789", dot + 1) != std::string::npos || dot + 1 == rest.size()) continue;
    const long pid = std::stol(rest.substr(0, dot));
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    std::error_code removeError;
    std::filesystem::remove(it->path(), removeError);
  }
}

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and renames it over
// `path`, so that the old file stays whole until the new one is.
bool WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path temp;
  std::string problem;
  const int fd = CreateTemporary(path, &temp);
  if (fd < 0) {
    problem = "cannot create " + temp.string() + ": " + std::strerror(errno);
  } else {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        problem = "cannot write " + temp.string() + ": " + std::strerror(n < 0 ? errno : ENOSPC);
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (problem.empty() && ::fsync(fd) != 0) problem = "cannot write " + temp.string() + ": " + std::strerror(errno);
    if (::close(fd) != 0 && problem.empty()) problem = "cannot write " + temp.string() + ": " + std::strerror(errno);
  }
  std::error_code ec;
  if (problem.empty()) {
    std::filesystem::rename(temp, path, ec);
    if (ec) problem = "cannot replace " + path.string() + ": " + ec.message();
  }
  if (problem.empty()) return true;
  // Only a file this write made goes; a name it could not take may be another writer's.
  if (fd >= 0) std::filesystem::remove(temp, ec);
  std::cerr << "brinwick: settings and high scores not saved: " << problem << "\n";
  return false;
}

}  // namespace

void ResetHighScores(HighScoreTable& table) {
  for (int i = 0; i < kHighScoreCount; ++i) table[i] = HighScoreEntry{"Anonymous", 1000 - 100 * i};
}

std::vector<uint8_t> EncodeConfig(const Settings& settings, const HighScoreTable& table) {
  std::vector<uint8_t> out;
  // Music before sound, unlike the record.
  out.push_back(settings.Windowed ? 1 : 0);
  out.push_back(settings.MusicOn ? 1 : 0);
  out.push_back(settings.SoundOn ? 1 : 0);
  PutText(out, settings.PlayerName);
  for (const HighScoreEntry& e : table) {
    PutText(out, e.Name);
    PutScore(out, e.Score);
  }
  return out;
}

ConfigRead ReadConfig(const std::filesystem::path& path, Settings& settings, HighScoreTable& table) {
  ConfigRead result = ConfigRead::Whole;
  RemoveStaleTemporaries(path);
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (!ec && !exists) {
    // First start: the current (initial) settings and the default table. The name field plays
    // no part: it has not been filled yet.
    ResetHighScores(table);
    WriteWhole(path, EncodeConfig(settings, table));
    result = ConfigRead::Created;
  }

  std::vector<uint8_t> bytes;
  bool opened = false;
  if (!ec) {
    // Only a regular file of a sane size is read: a device or a pipe would never end.
    std::string text, problem;
    bool missing = false;
    opened = ReadRegularFile(path, kMaxConfigFile, &text, &problem, &missing);
    if (!opened && !missing) std::cerr << "brinwick: " << Shortened(problem, 300) << "\n";
    // Past the longest file a reader can use nothing is read.
    if (text.size() > kLongestConfig) text.resize(kLongestConfig);
    bytes.assign(text.begin(), text.end());
  }

  HighScoreTable defaults;
  ResetHighScores(defaults);
  if (!opened) {
    table = defaults;
    return ConfigRead::Unreadable;
  }

  Reader reader(bytes);
  bool whole = reader.TakeFlag(settings.Windowed) && reader.TakeFlag(settings.MusicOn) &&
               reader.TakeFlag(settings.SoundOn) && reader.TakeText(settings.PlayerName);
  for (int i = 0; i < kHighScoreCount; ++i) {
    if (whole && reader.TakeEntry(table[i])) continue;
    whole = false;
    table[i] = defaults[i];
  }
  // The rest of the program relies on the table's order (rank 10 decides who qualifies). Ranks
  // filled from the default table, or a file edited by hand, can break it; a table the program
  // wrote is already in order and stays as it is.
  SortHighScores(table);
  if (!whole && result == ConfigRead::Whole) result = ConfigRead::Partial;
  return result;
}

bool WriteConfig(const std::filesystem::path& path, const Settings& settings, const HighScoreTable& table) {
  // No branch for a missing file: the first start's default table is ReadConfig's. A file that
  // went missing during the run is written anew from what is in memory; resetting the table here
  // would throw away this run's scores.
  return WriteWhole(path, EncodeConfig(settings, table));
}

bool InsertHighScore(const std::filesystem::path& path, const Settings& settings, HighScoreTable& table,
                     const std::string& name, int32_t score) {
  PlaceHighScore(table, name, score);
  return WriteConfig(path, settings, table);
}

}  // namespace brinwick
