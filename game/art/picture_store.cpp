/*
 * Keeps painted pixels on disk, one file per picture, and returns them only if the stamp, size and
 * checksum all match. A file holds the magic, stamp length, stamp, width, height, pixels and
 * checksum, and load reads them in the order save writes them, so the two must change together.
 * Numbers are stored as they lie in memory. The stamp is the running executable's build id;
 * without one, both load and save refuse.
 */
#include "game/art/picture_store.hpp"

#include <atomic>
#include <cstring>
#include <fstream>
#include <system_error>

#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace hoop::art {
namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'H', 'R', 'P', 'I', 'X', '1', '\n', '\0'};
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint32_t kMaxStamp = 256;

std::uint64_t checksum(const std::vector<eng::Rgba8>& pixels) {
    // FNV-1a over the bytes: enough to notice a torn or damaged file.
    std::uint64_t h = 14695981039346656037ull;
    const auto* p = reinterpret_cast<const unsigned char*>(pixels.data());
    for (size_t i = 0, n = pixels.size() * sizeof(eng::Rgba8); i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

template <typename T>
bool readValue(std::istream& in, T& v) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

template <typename T>
void writeValue(std::ostream& out, const T& v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof v);
}

// Appends the build id to the string behind `out` as lower-case hex, two digits a byte, and leaves
// it empty when there is no such note. The non-zero return stops dl_iterate_phdr after this
// object.
int findBuildId(dl_phdr_info* info, size_t, void* out) {
    // The first object listed is the executable itself.
    auto& id = *static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        const unsigned char* end = at + ph.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const unsigned char* name = at + sizeof(ElfW(Nhdr));
            // Note names and descriptors are padded to four bytes: a size of 5 takes 8, a size of
            // 4 stays 4.
            const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0 && desc + note->n_descsz <= end) {
                static const char* hex = "0123456789abcdef";
                for (unsigned j = 0; j < note->n_descsz; ++j) {
                    id += hex[desc[j] >> 4];
                    id += hex[desc[j] & 15];
                }
                return 1;
            }
            at = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;  // only the executable is asked
}

}  // namespace

PictureStore::PictureStore(fs::path folder, std::string stamp)
    : folder_(std::move(folder)), stamp_(std::move(stamp)) {}

// Separators become dashes, so "ball/classic" is "ball-classic.pixels" directly in the folder.
// Names must differ in more than those characters, or they share a file.
fs::path PictureStore::fileOf(const std::string& name) const {
    std::string file;
    for (char c : name)
        file += (c == '/' || c == '\\' || c == ':') ? '-' : c;
    return folder_ / (file + ".pixels");
}

std::optional<std::vector<eng::Rgba8>> PictureStore::load(const std::string& name, int width,
                                                          int height) const {
    if (stamp_.empty() || width <= 0 || height <= 0) return std::nullopt;
    std::ifstream in(fileOf(name), std::ios::binary);
    if (!in) return std::nullopt;
    char magic[sizeof kMagic];
    std::uint32_t stampSize = 0, w = 0, h = 0;
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    // The length is compared before the string is allocated, so a damaged header cannot ask for a
    // huge one.
    if (!readValue(in, stampSize) || stampSize != stamp_.size() || stampSize > kMaxStamp)
        return std::nullopt;
    std::string stamp(stampSize, '\0');
    if (!in.read(stamp.data(), stampSize) || stamp != stamp_) return std::nullopt;
    if (!readValue(in, w) || !readValue(in, h) || w != static_cast<std::uint32_t>(width) ||
        h != static_cast<std::uint32_t>(height) || w > kMaxSide || h > kMaxSide)
        return std::nullopt;
    std::vector<eng::Rgba8> pixels(static_cast<size_t>(w) * h);
    std::uint64_t sum = 0;
    // The peek rejects a file with bytes left after the checksum.
    if (!in.read(reinterpret_cast<char*>(pixels.data()),
                 static_cast<std::streamsize>(pixels.size() * sizeof(eng::Rgba8))) ||
        !readValue(in, sum) || sum != checksum(pixels) ||
        in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    return pixels;
}

bool PictureStore::save(const std::string& name, int width, int height,
                        const std::vector<eng::Rgba8>& pixels) const {
    if (stamp_.empty() || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    std::error_code ec;
    // An error here is not checked: if the folder is missing, opening the temporary file fails and
    // save returns false.
    fs::create_directories(folder_, ec);
    const fs::path file = fileOf(name);
    static std::atomic<unsigned> serial{0};
    fs::path temp = file;
    // The process id and the counter keep writers in other processes or threads from sharing a
    // temporary file.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(kMagic, sizeof kMagic);
        writeValue(out, static_cast<std::uint32_t>(stamp_.size()));
        out.write(stamp_.data(), static_cast<std::streamsize>(stamp_.size()));
        writeValue(out, static_cast<std::uint32_t>(width));
        writeValue(out, static_cast<std::uint32_t>(height));
        out.write(reinterpret_cast<const char*>(pixels.data()),
                  static_cast<std::streamsize>(pixels.size() * sizeof(eng::Rgba8)));
        writeValue(out, checksum(pixels));
        // Closing flushes the buffer, so a late write error such as a full disk shows in the check
        // below, before the rename.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    // The rename within one folder swaps the finished file in as a single step, so a reader finds
    // the old picture or the new one, never half of one.
    fs::rename(temp, file, ec);
    if (!ec) return true;
    fs::remove(temp, ec);
    return false;
}

std::string PictureStore::buildStamp() {
    // Looked up once, on the first call; later calls copy the same string.
    static const std::string stamp = [] {
        std::string id;
        dl_iterate_phdr(findBuildId, &id);
        return id;
    }();
    return stamp;
}

}  // namespace hoop::art
