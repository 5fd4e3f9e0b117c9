// The differential tables' check: every disagreement between the compiled
// program and the host's results is a test failure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "differential.h"

namespace runtime {

// Runs the table once per option set (by default: no options, -O- and -ls).
inline void expectAgreement(const std::vector<CCase> &table,
                            const std::vector<std::vector<std::string>> &optionSets = {{}, {"-O-"}, {"-ls"}})
{
    for (const std::string &problem : runDifferential(table, optionSets))
        ADD_FAILURE() << problem;
}

} // namespace runtime
