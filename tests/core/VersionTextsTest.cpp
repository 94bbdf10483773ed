/*
 * A table of version pairs checks compareVersionNumbers, which answers whether the first version
 * is strictly higher, and compareVersions, which returns the higher text. Each row is run in both
 * orders, so one order value covers both directions.
 */
#include "core/VersionTexts.h"

#include <gtest/gtest.h>

TEST (VersionTexts, ComparesComponentByComponentAsNumbers)
{
    struct Row
    {
        const char* a;
        const char* b;
        int order; // 1: a is higher, 0: equal, -1: b is higher
    };

    // The rows show components compared as numbers, missing components counting as zero, trailing
    // non-digits ignored, and a component that starts with a non-digit other than a sign or blank
    // reading as zero.
    const Row rows[] = {
        { "1.0.10", "1.0.9", 1 },
        { "1.0.4", "1.0.3", 1 },
        { "1.0.3", "1.0.3", 0 },
        { "1.0", "1.0.0", 0 },
        { "", "0", 0 },
        { "", "0.0", 0 },
        { "1.2b", "1.2", 0 },
        { "x1.2", "1.0", -1 },
        { "x1.2", "0.2", 0 },
        { "1..2", "1.0.2", 0 },
        { "2", "1.99.99", 1 },
        { "1.0.0.1", "1.0", 1 },
        { " 3.1", "3.1", 0 },
        { "-1.0", "0", -1 },
        { "10.0", "9.9", 1 },
        // An optional sign before the digits ("+2" is 2, not 0).
        { "1.+2", "1.2", 0 },
        { "1.+2", "1.1", 1 },
        { "+1.0.4", "1.0.3", 1 },
        { "1.-2", "1.0", -1 },
        { "1. +2", "1.2", 0 },
        { "1.+-2", "1.0", 0 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.a) + " vs " + row.b);

        // Strictly higher: an equal row gives false in both orders.
        EXPECT_EQ (compareVersionNumbers (row.a, row.b), row.order > 0);
        EXPECT_EQ (compareVersionNumbers (row.b, row.a), row.order < 0);
        EXPECT_EQ (compareVersions (row.a, row.b), juce::String (row.order >= 0 ? row.a : row.b));
        // Equal versions: the first argument is the answer in either order.
        if (row.order == 0)
        {
            EXPECT_EQ (compareVersions (row.b, row.a), juce::String (row.b));
        }
    }
}
