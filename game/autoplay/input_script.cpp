/*
 * Turns the text of an input script into a list of steps, one per line, and stops at the first
 * line it cannot read. Each line is trimmed, split into words and matched on its first word; the
 * arguments are then checked for count and range before a step is filled in. The stream version
 * reads everything and hands it to the text version.
 */
#include "game/autoplay/input_script.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <iterator>
#include <optional>

namespace hoop {

namespace {

// The error text for wait spells this limit out as 3600, so change both together.
constexpr float kMaxSeconds = 3600;

// The carriage return counts as a blank, so files with CRLF line ends parse the same. The result
// is a view into `s`, as are those from words().
std::string_view trim(std::string_view s) {
    const char* space = " \t\r\f\v";
    size_t a = s.find_first_not_of(space);
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(space);
    return s.substr(a, b - a + 1);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    const char* space = " \t\r\f\v";
    size_t i = 0;
    while ((i = s.find_first_not_of(space, i)) != std::string_view::npos) {
        size_t j = s.find_first_of(space, i);
        // The last word has no blank after it and runs to the end.
        if (j == std::string_view::npos) j = s.size();
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// A finite decimal number within lo..hi; none for anything else.
std::optional<float> number(std::string_view w, float lo, float hi) {
    float v = 0;
    const char* end = w.data() + w.size();
    const char* from = w.data();
    if (from != end && *from == '+') ++from;  // from_chars takes no plus sign
    // With the fixed format "1e3" stops at the e, and the check for ptr at the end then refuses
    // it. from_chars does accept "nan", which passes both range comparisons, so isfinite has to
    // turn it away.
    auto [ptr, ec] = std::from_chars(from, end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
    return v;
}

}  // namespace

// On failure `steps` keeps the steps read before the bad line, so callers must go by the return
// value. `error` is written only on failure.
bool parseInputScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error) {
    steps.clear();
    int lineNo = 0;
    size_t at = 0;
    // A last line without a newline sets `at` one past the size, which ends the loop. Empty text
    // counts as one blank line and succeeds with no steps.
    while (at <= text.size()) {
        size_t nl = text.find('\n', at);
        std::string_view raw =
            text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Counted before blank lines and comments are skipped, so the number matches what an
        // editor shows.
        ++lineNo;
        std::string_view line = trim(raw);
        // A # opens a comment only at the start of a line: "wait 1 # x" has four words and fails.
        if (line.empty() || line.front() == '#') continue;

        auto fail = [&](std::string_view what) {
            error.line = lineNo;
            error.message = "line " + std::to_string(lineNo) + ": " + std::string(what);
            return false;
        };
        std::vector<std::string_view> w = words(line);
        std::string_view verb = w[0];
        ScriptStep step;
        step.line = lineNo;
        if (verb == "wait") {
            std::optional<float> s;
            if (w.size() != 2 || !(s = number(w[1], 0, kMaxSeconds)))
                return fail("wait needs SECONDS, 0..3600");
            step.kind = ScriptStep::Kind::Wait;
            step.seconds = *s;
        } else if (verb == "tap") {
            std::optional<float> x, y;
            if (w.size() != 3 || !(x = number(w[1], 0, 1)) || !(y = number(w[2], 0, 1)))
                return fail("tap needs X and Y, each 0..1");
            step.kind = ScriptStep::Kind::Tap;
            step.x1 = *x;
            step.y1 = *y;
        } else if (verb == "swipe") {
            std::optional<float> v[4], s;
            bool ok = w.size() == 6;
            for (int i = 0; ok && i < 4; ++i)
                ok = (v[i] = number(w[1 + i], 0, 1)).has_value();
            if (!ok || !(s = number(w[5], 0, kMaxSeconds)))
                return fail("swipe needs X1 Y1 X2 Y2 (each 0..1) and SECONDS");
            step.kind = ScriptStep::Kind::Swipe;
            step.x1 = *v[0];
            step.y1 = *v[1];
            step.x2 = *v[2];
            step.y2 = *v[3];
            step.seconds = *s;
        } else if (verb == "tap-object") {
            // Taken from the line, not from the words, so a name may contain spaces.
            std::string_view name = trim(line.substr(verb.size()));
            if (name.empty()) return fail("tap-object needs the NAME of an object");
            step.kind = ScriptStep::Kind::TapObject;
            step.name = std::string(name);
        } else if (verb == "swipe-ball") {
            std::optional<float> n, dx, dy, s;
            const bool front = w.size() > 1 && (w[1] == "middle" || w[1] == "front");
            // The word count is tested first, since the tests after it index up to w[4]. A
            // numbered ball must be whole: 2 passes, 2.5 does not.
            if (w.size() != 5 || (!front && (!(n = number(w[1], 1, 6)) || *n != std::floor(*n))) ||
                !(dx = number(w[2], -1, 1)) || !(dy = number(w[3], -1, 1)) ||
                !(s = number(w[4], 0, kMaxSeconds)))
                return fail("swipe-ball needs N (1..6) or middle, DX DY (each -1..1) and SECONDS");
            step.kind = ScriptStep::Kind::SwipeBall;
            step.ball = front ? kFrontBall : static_cast<int>(*n);
            step.x1 = *dx;
            step.y1 = *dy;
            step.seconds = *s;
        } else if (verb == "key") {
            if (w.size() != 2 || w[1] != "back") return fail("key knows only: key back");
            step.kind = ScriptStep::Kind::Back;
        } else {
            std::string what = "unknown step \"";
            // Cut to 40 characters, so a long stray line does not flood the message.
            what.append(verb.substr(0, 40));
            what.append("\" (wait, tap, swipe, tap-object, swipe-ball, key back, # comment)");
            return fail(what);
        }
        steps.push_back(std::move(step));
    }
    return true;
}

// The views made while parsing end with this local text; an object's name is therefore copied into
// a string of its own.
bool parseInputScript(std::istream& in, std::vector<ScriptStep>& steps, ScriptError& error) {
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseInputScript(text, steps, error);
}

}  // namespace hoop
