#pragma once
// Test names for the parameterised tables: every case struct carries its own `name`.
#include <string>

#include <gtest/gtest.h>

namespace hr::test {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

}  // namespace hr::test
