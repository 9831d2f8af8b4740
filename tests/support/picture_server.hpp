#pragma once
// A local HTTP server for picture download tests (tests/support/picture_server.py): runs
// /usr/bin/python3 on 127.0.0.1, on a port of its own, serving the pictures the test
// writes into its folder. Stopped (and its folder removed) when this object goes.
//
//   hr::test::PictureServer server;
//   ASSERT_TRUE(server.running()) << server.problem();
//   server.writeFile("good.png", pngBytes);
//   downloads.download(server.url("/files/good.png"), ...);
//
// The pictures the tests use are made here too (stb_image_write): samplePng(...),
// sampleJpeg(...).
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hr::test {

class PictureServer {
public:
    PictureServer() {
        char tmpl[] = "/tmp/hooprush-pictures-XXXXXX";
        if (!mkdtemp(tmpl)) {
            problem_ = "no temporary folder";
            return;
        }
        dir_ = tmpl;
        start();
    }
    ~PictureServer() {
        if (pid_ > 0) {
            ::close(toServer_);  // the server stops when its input ends
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 500 && !ended; ++i) {  // up to 5 s, then kill it
                ended = waitpid(pid_, &status, WNOHANG) == pid_;
                if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!ended) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    bool running() const { return port_ > 0; }
    const std::string& problem() const { return problem_; }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

private:
    void start() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            problem_ = "no pipes";
            return;
        }
        const std::string script = std::string(HR_SOURCE_DIR) + "/tests/support/picture_server.py";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            execl("/usr/bin/python3", "python3", script.c_str(), dir_.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toServer_ = in[1];
        if (pid_ < 0) {
            problem_ = "fork failed";
            ::close(out[0]);
            return;
        }
        // The first line is the port; wait for it up to 20 s (a loaded machine).
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[64];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) problem_ = "the picture server did not start: \"" + line + "\"";
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int toServer_ = -1;
    int port_ = 0;
    std::string problem_;
};

// An RGBA picture whose pixel (x, y), counted from the top-left, is `colour(x, y)`.
template <class Colour>
std::vector<std::uint8_t> rgbaPixels(int width, int height, Colour colour) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = colour(x, y);  // 0xRRGGBBAA
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(c >> 24);
            p[1] = static_cast<std::uint8_t>(c >> 16);
            p[2] = static_cast<std::uint8_t>(c >> 8);
            p[3] = static_cast<std::uint8_t>(c);
        }
    return px;
}

// Noise, which does not compress: a 600 x 600 RGBA PNG of it is over 1 MiB.
inline std::uint32_t noise(int x, int y) {
    std::uint32_t v =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

inline void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data),
                static_cast<std::uint8_t*>(data) + size);
}

inline std::vector<std::uint8_t> encodePng(int width, int height,
                                           const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(&appendBytes, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

inline std::vector<std::uint8_t> encodeJpeg(int width, int height,
                                            const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    stbi_write_jpg_to_func(&appendBytes, &out, width, height, 4, rgba.data(), 95);
    return out;
}

}  // namespace hr::test
