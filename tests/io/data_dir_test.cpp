// Where saved data goes when the player gives no folder.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/sqlite_prefs.hpp"

namespace {

// Sets (or with nullopt unsets) a variable for one scope, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before the change, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // An unset variable is unset again rather than set to empty, so the two states stay distinct.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Held as a bare pointer, so the name must outlive the object; the test passes literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct DataDirCase {
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
};

TEST(PrefsDataDir, FollowsXdgThenHomeThenCurrentFolder) {
    // An empty or relative XDG_DATA_HOME counts as not given and HOME decides; an empty HOME
    // likewise falls through to the current folder.
    const DataDirCase cases[] = {
        {"/x/data", "/home/p", "/x/data/hoop-rush"},
        {std::nullopt, "/home/p", "/home/p/.local/share/hoop-rush"},
        {"", "/home/p", "/home/p/.local/share/hoop-rush"},
        {"relative/data", "/home/p", "/home/p/.local/share/hoop-rush"},
        {std::nullopt, std::nullopt, "./hoop-rush-data"},
        {std::nullopt, "", "./hoop-rush-data"},
        {"/x/data", std::nullopt, "/x/data/hoop-rush"},
    };
    for (const DataDirCase& c : cases) {
        // Both guards end with each pass, in reverse order, so no row sees the variables of the
        // row before.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(eng::defaultDataDir().string(), c.expected)
            << "XDG_DATA_HOME=" << c.xdgDataHome.value_or("(unset)")
            << " HOME=" << c.home.value_or("(unset)");
    }
}

}  // namespace
