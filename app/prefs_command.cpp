/*
 * Runs the list, get, set and reset commands on a store the caller has opened, and returns the
 * exit code. runPrefsCommand matches the command word and its exact number of operands, then hands
 * over to one function per command. Results go to out; errors, warnings and the usage after a
 * wrong call go to err, so a script can read out alone. prefsCommandWrites has to be asked before
 * the store is opened, as its answer decides how main opens it.
 */
#include "app/prefs_command.hpp"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace hr {
namespace {

constexpr int kOk = 0;
// The command was well formed, but the key is not set or the store could not be changed.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: hooprush prefs list\n"
    "       hooprush prefs get KEY\n"
    "       hooprush prefs set KEY VALUE   (VALUE: a whole number from -2147483648 to "
    "2147483647)\n"
    "       hooprush prefs reset           (removes every saved value)\n";

// Strictly an optional sign and decimal digits: "12a", " 5", "0x10" and "1e3" are
// mistakes worth telling the tester about, not numbers to guess at.
std::optional<int> parseValue(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A sign with nothing after it ends here.
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // An int reaches one further below zero than above: -2147483648 passes, 2147483648 does not.
    // The negation below is done in 64 bits because that magnitude does not fit an int.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<int>::max()};
    if (magnitude > limit) return std::nullopt;
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<int>(value);
}

void warnIfNotSaved(const eng::PrefStore& store, std::ostream& err) {
    if (!store.persistent())
        err << "prefs: warning: values are not being saved (" << store.location()
            << "); this change ends with this command\n";
}

int list(const eng::PrefStore& store, std::ostream& out) {
    const auto entries = store.entries();
    if (entries.empty()) out << "(no saved values)\n";
    for (const auto& [key, value] : entries)
        out << key << '=' << value << '\n';
    return kOk;
}

int get(const eng::PrefStore& store, const std::string& key, std::ostream& out, std::ostream& err) {
    // Asked first, so that a missing key gives 1 and nothing on out instead of a number that could
    // be a stored one.
    if (!store.hasKey(key)) {
        err << "prefs: " << key << " is not set\n";
        return kFailed;
    }
    out << store.getInt(key) << '\n';
    return kOk;
}

int set(eng::PrefStore& store, const std::string& key, const std::string& text, std::ostream& out,
        std::ostream& err) {
    if (key.empty()) {
        err << "prefs: the key must not be empty\n";
        return kUsage;
    }
    const std::optional<int> value = parseValue(text);
    if (!value) {
        err << "prefs: '" << text << "' is not a whole number from -2147483648 to 2147483647\n";
        return kUsage;
    }
    // The value it replaces is the one in the file when it is replaced, not when the
    // command started: a game may be writing it meanwhile.
    std::optional<int> previous;
    const eng::PrefWrite result = store.update([&](eng::PrefTxn& txn) {
        // Cleared on each call, so that if the callback is run again, previous holds only what the
        // last run found.
        previous.reset();
        if (txn.hasKey(key)) previous = txn.getInt(key);
        txn.setInt(key, *value);
    });
    if (result != eng::PrefWrite::Stored) {
        store.dropPending();
        err << "prefs: could not save " << key << " to " << store.location() << " ("
            << eng::describe(store.problem()) << "); nothing was changed\n";
        return kFailed;
    }
    const bool existed = previous.has_value();
    out << key << '=' << *value;
    if (existed)
        out << " (was " << *previous << ")\n";
    else
        out << " (new)\n";
    warnIfNotSaved(store, err);
    return kOk;
}

int reset(eng::PrefStore& store, std::ostream& out, std::ostream& err) {
    // Counted first, as the entries are gone after the deletion.
    const size_t count = store.entries().size();
    if (!store.deleteAll()) {
        store.dropPending();
        err << "prefs: could not remove the saved values from " << store.location() << " ("
            << eng::describe(store.problem()) << "); nothing was changed\n";
        return kFailed;
    }
    out << "removed " << count << (count == 1 ? " saved value\n" : " saved values\n");
    warnIfNotSaved(store, err);
    return kOk;
}

}  // namespace

// Looks at the first word alone, so a set with too few operands is also opened for writing. A new
// command that writes must be named here, or main opens the store only to read.
bool prefsCommandWrites(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "set" || args[0] == "reset");
}

int runPrefsCommand(eng::PrefStore& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    // From a shell, waiting a moment for a running game to finish its write is fine.
    store.setLockWait(std::chrono::seconds(2));
    // No arguments give an empty command, which matches nothing below and ends in the usage on err
    // with 2.
    const std::string_view command = args.empty() ? std::string_view() : args[0];
    const size_t operands = args.empty() ? 0 : args.size() - 1;
    if (command == "list" && operands == 0) return list(store, out);
    if (command == "get" && operands == 1) return get(store, args[1], out, err);
    if (command == "set" && operands == 2) return set(store, args[1], args[2], out, err);
    if (command == "reset" && operands == 0) return reset(store, out, err);
    if ((command == "help" || command == "--help") && operands == 0) {
        out << kUsageText;
        return kOk;
    }
    err << kUsageText;
    return kUsage;
}

}  // namespace hr
