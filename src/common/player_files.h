// The player's files read and written safely: only regular files are read, never past a
// ceiling, and a write reaches its name only once every byte is on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace brinwick {

// Reads the whole of the regular file at `path` into `bytes` when it holds at most `ceiling`
// bytes. A device, a pipe, a socket or a folder is never read from (it is opened without
// waiting and refused), nor a file larger than the ceiling or one that grows past it while it
// is read. False with a one-line `error`; `missing` (when given) tells a file that is not there.
bool ReadRegularFile(const std::filesystem::path& path, size_t ceiling, std::string* bytes, std::string* error,
                     bool* missing = nullptr);

// The first `count` bytes (fewer when the file is shorter) of the regular file at `path`, and
// its size in bytes; refused as ReadRegularFile refuses.
bool ReadRegularPrefix(const std::filesystem::path& path, size_t count, std::string* bytes, uint64_t* size,
                       std::string* error);

// Writes `bytes` to a temporary file of this write's own beside `path`, flushes it to the disk,
// then puts it in place: over an old file when `replace`, otherwise only when no file of that
// name exists (false with `exists` set, the old file untouched). A write that fails at any step
// leaves no file under `path` and no temporary file; false with a one-line `error`.
bool WriteFileWhole(const std::filesystem::path& path, const std::string& bytes, bool replace, std::string* error,
                    bool* exists = nullptr);

// `text` cut to at most `limit` bytes, "..." in place of the rest.
std::string Shortened(const std::string& text, size_t limit);

}  // namespace brinwick
