// The gap vector against a plain vector: the same replacements at random
// places, runs at one place and growth past the gap give the same entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "text/gap_vector.h"

namespace {

void expect_same(const GapVector<uint32_t>& gap, const std::vector<uint32_t>& plain, int step)
{
    ASSERT_EQ(gap.size(), plain.size()) << "step " << step;
    for (size_t i = 0; i < plain.size(); i++)
        ASSERT_EQ(gap[i], plain[i]) << "step " << step << ", entry " << i;
}

}  // namespace

TEST(GapVector, ReplacementsGiveWhatAPlainVectorGives)
{
    struct Case {
        const char* what;
        unsigned seed;
        size_t start;         // entries pushed first
        size_t near;          // 0: anywhere; else the replacements stay within this of entry 3
        size_t most_removed;  // the most entries one replacement takes out
        size_t most_added;    // and puts in
    };
    const std::vector<Case> cases = {
        {"anywhere", 1, 200, 0, 5, 5},
        {"runs at one place", 2, 200, 4, 2, 3},
        {"growing from nothing", 3, 0, 0, 0, 40},
        {"shrinking to nothing", 4, 300, 0, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(c.seed);
        GapVector<uint32_t> gap;
        std::vector<uint32_t> plain;
        for (uint32_t i = 0; i < c.start; i++) {
            gap.push_back(i);
            plain.push_back(i);
        }
        uint32_t next = 1000;
        for (int step = 0; step < 2000; step++) {
            const size_t bound = c.near != 0 ? std::min(plain.size(), 3 + c.near) : plain.size();
            const size_t at = random() % (bound + 1);
            const size_t removed = std::min(plain.size() - at, random() % (c.most_removed + 1));
            const size_t added = random() % (c.most_added + 1);
            gap.replace(at, removed, added, next);
            plain.erase(plain.begin() + static_cast<long>(at), plain.begin() + static_cast<long>(at + removed));
            plain.insert(plain.begin() + static_cast<long>(at), added, next);
            // Entries are written in place too, as the history does after a
            // replacement.
            if (!plain.empty()) {
                const size_t k = random() % plain.size();
                gap[k] = plain[k] = next + 1;
            }
            next += 2;
            expect_same(gap, plain, step);
        }
        // A push after replacements goes to the end.
        gap.push_back(7);
        plain.push_back(7);
        expect_same(gap, plain, -1);
        GapVector<uint32_t> copy;
        for (uint32_t v : plain)
            copy.push_back(v);
        EXPECT_TRUE(copy == gap);
        gap.clear();
        EXPECT_TRUE(gap.empty());
    }
}
