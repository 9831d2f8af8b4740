#pragma once
// Shared by the preference store tests: a private temporary folder, and a look at the
// file through a connection of its own (what another process, or the next run, sees).
#include <filesystem>
#include <optional>
#include <string>

namespace hr::test {

// A fresh folder from mkdtemp, removed with everything in it (permissions restored
// first, so a test that made it read-only still cleans up).
class TempDir {
public:
    // Under `base` when given (it must exist), else under the system's temporary folder.
    explicit TempDir(const std::filesystem::path& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Where tests that kill processes put their folders: memory-backed when the system has
// it. They kill, they do not cut the power, so a sync that costs nothing changes nothing
// they check, and hundreds of runs stay quick. Empty: the system's temporary folder.
std::filesystem::path killTestBase();

// The stored value of `key` read straight from the file; nullopt when there is no row.
std::optional<long long> rawValue(const std::filesystem::path& file, const std::string& key);
// Runs SQL on the file (created if missing) with a separate connection; fails the test
// on error.
void rawExec(const std::filesystem::path& file, const std::string& sql);
// PRAGMA integrity_check of the file, "ok" when sound.
std::string integrityCheck(const std::filesystem::path& file);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

// Whether `path` (a folder: by creating a file in it; a file: by opening it to append)
// can be written in spite of its permission bits, as root can.
bool canWriteAnyway(const std::filesystem::path& path);

}  // namespace hr::test
