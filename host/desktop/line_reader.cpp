#include "host/desktop/line_reader.hpp"

#include <cstring>

namespace host::desktop {

namespace {
constexpr std::size_t kInitialCapacity = 4096;
constexpr std::size_t kKeepCapacity = 1024 * 1024;
}  // namespace

LineReader::LineReader(std::size_t maxLineBytes) : max_(maxLineBytes) {
    pending_.reserve(max_ < kInitialCapacity ? max_ + 1 : kInitialCapacity);
}

void LineReader::feed(std::string_view bytes, LineSink& sink) {
    while (!bytes.empty()) {
        const void* nl = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t take =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data())
               : bytes.size();
        if (!skipping_) {
            // One byte over the limit is kept: it may be the '\r' of a "\r\n".
            if (pending_.size() + take <= max_ + 1) {
                pending_.append(bytes.data(), take);
            } else {
                skipping_ = true;
                pending_.clear();
            }
        }
        if (!nl) return;
        endLine(sink);
        bytes.remove_prefix(take + 1);
    }
}

void LineReader::endLine(LineSink& sink) {
    ++number_;
    if (!skipping_ && !pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    if (skipping_ || pending_.size() > max_) {
        sink.tooLong(number_, max_);
    } else {
        sink.line(number_, pending_);
    }
    skipping_ = false;
    pending_.clear();
    // A huge line leaves a huge buffer behind: hand it back rather than keep it for good.
    if (pending_.capacity() > kKeepCapacity) {
        pending_.shrink_to_fit();
        pending_.reserve(kInitialCapacity);
    }
}

void LineReader::finish(LineSink& sink) {
    if (skipping_ || !pending_.empty()) endLine(sink);
}

}  // namespace host::desktop
