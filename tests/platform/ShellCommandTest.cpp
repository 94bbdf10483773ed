#include "platform/ShellCommand.h"
#include "core/Utf8Text.h"

#include <gtest/gtest.h>

TEST (ShellCommand, OutputThatIsNoUtf8BecomesReplacementCharactersAndTheRestStays)
{
    // printf of octal escapes: "é" as UTF-8, then a byte that never occurs in UTF-8, then a lead
    // byte cut short by the line end; the same on standard error.
    const auto outcome =
        ShellCommand::run ({ "sh", "-c", "printf 'caf\\303\\251 a\\377b \\360\\n'; printf 'x\\377y' >&2" });

    ASSERT_TRUE (outcome.started);
    EXPECT_EQ (outcome.exitStatus, 0);

    const auto replacement = juce::String::charToString (utf8ReplacementCharacter);
    EXPECT_EQ (outcome.output,
               juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 a")) + replacement + "b " + replacement + "\n");
    EXPECT_EQ (outcome.errorOutput, "x" + replacement + "y");
}
