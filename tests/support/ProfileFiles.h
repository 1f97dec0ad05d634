// Compares the bytes of two profile files (P<slot>.dat) and, when they differ, says so as a
// developer reads them: the profile each holds, decoded, and where the bytes part, not a dump of
// both files.
#pragma once

#include "game/shell/ProfileFile.h"
#include "tests/support/ProfilePrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace quortest {

// What a profile file's bytes hold: the decoded profile, whether its slot is the current one and
// whether the bytes hold it whole; a few bytes in hex when they are too short for a profile.
inline std::string DescribeProfileFile(const std::vector<uint8_t>& bytes)
{
    std::ostringstream out;
    out << bytes.size() << " bytes";
    Quor::PlayerProfile profile;
    Quor::ProfileFit fit = Quor::ProfileFit::Whole;
    const bool current = Quor::DecodePlayerProfile(bytes.data(), bytes.size(), profile, &fit);
    if (fit == Quor::ProfileFit::Short && profile.versionStamp != Quor::ProfileVersionStamp) {
        out << ", no profile:";
        for (size_t i = 0; i < std::min<size_t>(bytes.size(), 16); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
            out << hex;
        }
        if (bytes.size() > 16)
            out << " ...";
        return out.str();
    }
    out << (current ? ", the current slot" : "")
        << (fit == Quor::ProfileFit::Short ? ", cut short" : fit == Quor::ProfileFit::Overlong ? ", bytes past its end" : "")
        << ":\n" << ::testing::PrintToString(profile);
    return out.str();
}

// For EXPECT_PRED_FORMAT2: the two files hold the same bytes.
inline ::testing::AssertionResult SameProfileFile(const char* actualText, const char* expectedText,
                                                  const std::vector<uint8_t>& actual,
                                                  const std::vector<uint8_t>& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure()
           << actualText << " and " << expectedText << " differ from byte " << (parted.first - actual.begin())
           << " on.\n" << actualText << ": " << DescribeProfileFile(actual) << "\n" << expectedText << ": "
           << DescribeProfileFile(expected);
}

} // namespace quortest
