/*
 * Tests runAppleScript, which runs a script of "do shell script" lines through bash, returns
 * whether it succeeded and fills a result string. The fixture's line helpers build each line
 * through ShellCommandText::toScriptLine, the way the installers write them, so every test covers
 * shell quoting, AppleScript escaping and the runner's parsing together. SetUp allows elevation
 * and TearDown resets InstallerPlatform, so no test's elevation mode or tool carries over to the
 * next. Commands create files in a scratch folder, and whether a file exists afterwards shows
 * whether its line ran.
 */
#include "platform/AppleScriptRunner.h"
#include "core/ShellCommandText.h"
#include "platform/InstallerPlatform.h"
#include "support/InstallerFixtures.h"

#include <gtest/gtest.h>

namespace
{
class AppleScriptRunner : public ::testing::Test
{
protected:
    // Elevation::allow lets privileged lines run, so a test that is not about elevation can still
    // pass true for privileged.
    void SetUp() override { InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow); }
    // Resetting here rather than at the end of each test also undoes a changed mode or tool when
    // an ASSERT ends the test early.
    void TearDown() override { InstallerPlatform::resetToDefaults(); }

    /** A script line that runs command, written as the installers write it. */
    static juce::String line (const ShellCommandText& command, bool privileged = false)
    {
        return ShellCommandText::toScriptLine (command.toString(), privileged) + "\n";
    }

    static juce::String line (const juce::String& command, bool privileged = false)
    {
        // The text goes in unquoted, so pipes, redirections, $ expansions and exit statuses in it
        // take effect; values that must stay literal go through quoted() and the other overload.
        return line (ShellCommandText() << command, privileged);
    }

    /** A command that creates file. */
    static ShellCommandText touch (const juce::File& file)
    {
        ShellCommandText command;
        command << "touch ";
        // Quoting the path keeps a scratch folder name with spaces or shell characters a single
        // argument to touch.
        command.quoted (file.getFullPathName());
        return command;
    }

    qvxtest::ScratchFolder scratch;
};

/** An executable shell script in folder. */
juce::File writeScript (const juce::File& file, const juce::String& body)
{
    // The bash shebang lets the file be run by path as the elevation tool.
    qvxtest::writeTextFile (file, "#!/bin/bash\n" + body + "\n");
    file.setExecutePermission (true);
    return file;
}
} // namespace

TEST_F (AppleScriptRunner, EveryValueReachesTheShellLiterally)
{
    // Each value goes through the shell quoting and the AppleScript string escaping, is read back
    // by the runner and printed by the shell: it must arrive unchanged, and nothing in it may run.
    const auto marker = scratch / "ran";
    // The values cover quotes that would close the shell or AppleScript string, both forms of
    // command substitution, a leading dash, backslashes, variables, glob and history characters,
    // control operators, multibyte UTF-8 and the empty string.
    const juce::String values[] = {
        "Vintage Verb",
        "A\"; touch " + marker.getFullPathName() + "; \"",
        "$(touch " + marker.getFullPathName() + ")",
        "`touch " + marker.getFullPathName() + "`",
        "it's",
        "-rf",
        "back\\slash\\",
        "\\\"",
        "$HOME ${PATH} $1 $$",
        "!event !! *.vst3 ? [a] ~",
        "semi;colon && pipe | amp & lt < gt >",
        juce::String::fromUTF8 ("\xc3\x9c"
                                "ml\xc3\xa4"
                                "ut \xe2\x80\x94 \xf0\x9f\x8e\xb9"),
        "",
    };

    for (auto& value : values)
    {
        ShellCommandText command;
        // %s keeps printf from reading % or backslashes in the value as format directives, and
        // adds no newline, so result can be compared with the value exactly.
        command << "printf %s ";
        command.quoted (value);

        juce::String result;
        // ASSERT ends the test at the first value that fails; the message shows the value together
        // with the runner's error text.
        ASSERT_TRUE (runAppleScript (line (command), result)) << value << ": " << result;
        EXPECT_EQ (result, value);
    }

    // The marker only appears if some value's quoting let touch run, by leaving its quotes or by
    // substitution.
    EXPECT_FALSE (marker.exists());
}

TEST_F (AppleScriptRunner, ControlCharactersCannotBeQuoted)
{
    // Each value holds one control character: newline, tab, carriage return, bell, delete or a C1
    // code point.
    for (auto& value : { juce::String ("line\nbreak"), juce::String ("tab\t"), juce::String ("cr\r"),
                         "bell" + juce::String::charToString (7), "del" + juce::String::charToString (0x7f),
                         "c1" + juce::String::charToString (0x85) })
    {
        ShellCommandText command;
        command << "touch ";
        command.quoted (value);
        // A single refused piece marks the whole command invalid, so callers can check isValid()
        // once after building it.
        EXPECT_FALSE (command.isValid()) << value;
        // The static quote() gives no quoting for the same values either.
        EXPECT_EQ (ShellCommandText::quote (value), "");
    }
}

TEST_F (AppleScriptRunner, ResultIsTheLastLinesOutputAndErrorsStayApart)
{
    juce::String result ("untouched");
    // Only the last line's standard output becomes the result: "first" from the earlier line is
    // dropped, "err" on standard error is left out, and the two outputs are joined as "out\nmore".
    EXPECT_TRUE (runAppleScript (line ("echo first") + line ("echo out; echo err >&2; echo more"), result));
    EXPECT_EQ (result, "out\nmore");

    // On a non-zero exit with something on standard error, the result is that text; standard
    // output and the status number do not appear.
    EXPECT_FALSE (runAppleScript (line ("echo out; echo 'it broke' >&2; exit 4"), result));
    EXPECT_EQ (result, "it broke");

    EXPECT_FALSE (runAppleScript (line ("echo only output; exit 1"), result));
    // A failure with nothing on standard error gets this fixed message in place of the output.
    EXPECT_EQ (result, "The command exited with a non-zero status.");

    // Bash, not dash: the installer scripts use [[ ]].
    EXPECT_TRUE (runAppleScript (line ("[[ -d / ]] && echo bash"), result));
    EXPECT_EQ (result, "bash");

    // A script without lines has no result; the caller's text stays.
    result = "kept";
    // An empty script succeeds without writing result.
    EXPECT_TRUE (runAppleScript ("", result));
    EXPECT_EQ (result, "kept");
}

TEST_F (AppleScriptRunner, AFailingLineStopsTheScript)
{
    const auto second = scratch / "second", third = scratch / "third";
    juce::String result;

    // The first line exits non-zero, so neither the plain second line nor the privileged third one
    // runs, and the result is the first line's standard error.
    EXPECT_FALSE (
        runAppleScript (line ("echo 'first failed' >&2; false") + line (touch (second)) + line (touch (third), true),
                        result));
    EXPECT_EQ (result, "first failed");
    EXPECT_FALSE (second.exists());
    EXPECT_FALSE (third.exists());
}

TEST_F (AppleScriptRunner, AMalformedLineRunsNothing)
{
    const auto ran = scratch / "ran";
    // Each line breaks the accepted form once: a wrong privilege phrase, trailing words, an
    // unterminated string, an unknown escape, two strings, single quotes, a doubled space, another
    // statement, a stray carriage return.
    const juce::String malformed[] = {
        "do shell script \"true\" with admin privileges",
        "do shell script \"true\" with administrator privileges and more",
        "do shell script \"unterminated",
        "do shell script \"bad \\q escape\"",
        "do shell script \"a\" \"b\"",
        "do shell script 'true'",
        "do  shell script \"true\"",
        "tell application \"Finder\" to quit",
        "do shell script \"true\"\r",
    };

    for (auto& badLine : malformed)
    {
        juce::String result;
        // A valid touch line comes first, so ran staying absent shows the whole script is checked
        // before any line runs.
        EXPECT_FALSE (runAppleScript (line (touch (ran)) + badLine + "\n", result)) << badLine;
        // The error names the malformed line by its position, counting from 1.
        EXPECT_TRUE (result.contains ("line 2")) << result;
        EXPECT_FALSE (ran.exists()) << badLine;
    }
}

TEST_F (AppleScriptRunner, OnlyPrivilegedLinesAskForAdministratorRights)
{
    // Under deny a privileged line fails as a cancelled prompt does.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::deny);
    const auto plain = scratch / "plain", privileged = scratch / "privileged", after = scratch / "after";
    juce::String result;

    // With no privileged line the denial never applies and the script succeeds.
    EXPECT_TRUE (runAppleScript (line (touch (plain)) + line ("echo done"), result));
    EXPECT_EQ (result, "done");
    EXPECT_TRUE (plain.exists());

    // The plain first line runs, the privileged one fails with the cancel message, and the line
    // after it never runs.
    EXPECT_FALSE (
        runAppleScript (line (touch (plain)) + line (touch (privileged), true) + line (touch (after)), result));
    EXPECT_EQ (result, "User canceled.");
    EXPECT_FALSE (privileged.exists());
    EXPECT_FALSE (after.exists());

    // Switching back to allow makes the same privileged touch succeed, so the earlier failure came
    // from the elevation mode and not the command.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::allow);
    EXPECT_TRUE (runAppleScript (line (touch (privileged), true), result));
    EXPECT_TRUE (privileged.exists());
}

TEST_F (AppleScriptRunner, PrivilegedLinesRunThroughTheElevationTool)
{
    // Stand-ins for pkexec: one that records its arguments and runs them, one whose password
    // prompt the user dismissed (pkexec's status 126), one that was refused with a message.
    const auto log = scratch / "arguments";
    // Records each argument it gets on a line of its own, then execs them, so the privileged
    // command really runs.
    const auto granting =
        writeScript (scratch / "granting", "printf '%s\\n' \"$@\" > '" + log.getFullPathName() + "'\nexec \"$@\"");
    const auto dismissed = writeScript (scratch / "dismissed", "exit 126");
    const auto refused = writeScript (scratch / "refused", "echo 'Not authorized' >&2\nexit 127");

    // throughTool sends privileged lines through the program set by setElevationTool; plain lines
    // still run directly.
    InstallerPlatform::setElevation (InstallerPlatform::Elevation::throughTool);
    juce::String result;

    InstallerPlatform::setElevationTool (granting.getFullPathName());
    EXPECT_TRUE (runAppleScript (line ("echo plain") + line ("echo \"$((6 * 7))\"", true), result));
    EXPECT_EQ (result, "42");
    // The tool gets /bin/bash, -c and then the command text unchanged, so the $((6 * 7)) is worked
    // out by the bash the tool starts, giving 42.
    EXPECT_TRUE (log.loadFileAsString().startsWith ("/bin/bash\n-c\n"));
    EXPECT_TRUE (log.loadFileAsString().endsWith ("\necho \"$((6 * 7))\"\n"));

    // The command's own status 126 (bash finds a script without its run bit) is no cancelled
    // prompt: the shell's message is the error. Nothing of the runner's own shows in it.
    const auto notExecutable = scratch / "install.sh";
    qvxtest::writeTextFile (notExecutable, "echo hi\n");
    EXPECT_FALSE (runAppleScript (line (ShellCommandText().quoted (notExecutable.getFullPathName()), true), result));
    EXPECT_EQ (result, "/bin/bash: line 1: " + notExecutable.getFullPathName() + ": Permission denied");
    // Through the tool the result follows the same rules as plain lines: standard output on
    // success, standard error on failure.
    EXPECT_TRUE (runAppleScript (line ("echo out ; echo err >&2", true), result));
    EXPECT_EQ (result, "out");
    EXPECT_FALSE (runAppleScript (line ("echo err >&2 ; exit 3", true), result));
    EXPECT_EQ (result, "err");

    InstallerPlatform::setElevationTool (dismissed.getFullPathName());
    // The tool exits 126 without running the command, which reads as a dismissed prompt.
    EXPECT_FALSE (runAppleScript (line ("true", true), result));
    EXPECT_EQ (result, "User canceled.");

    InstallerPlatform::setElevationTool (refused.getFullPathName());
    // Any other failing status from the tool passes on its standard error as the result.
    EXPECT_FALSE (runAppleScript (line ("true", true), result));
    EXPECT_EQ (result, "Not authorized");
}

TEST_F (AppleScriptRunner, AStopRequestEndsTheRunningCommandsGroup)
{
    // The command starts a background child of its own and then waits; both must go.
    const auto pids = scratch / "pids";
    // The first line starts sleep in the background, writes its pid and then the shell's own pid
    // ($$) to pids and waits; the second line would create "next" if it ran.
    const auto script = line ("sleep 600 & echo $! > '" + pids.getFullPathName() + "'; echo $$ >> '"
                              + pids.getFullPathName() + "'; wait")
        + line (touch (scratch / "next"));

    // runAppleScript blocks, so it runs on a juce::Thread; signalThreadShouldExit on that thread
    // is the stop request the runner reacts to.
    struct Runner : juce::Thread
    {
        explicit Runner (juce::String s)
            : juce::Thread ("script")
            , source (std::move (s))
        {
        }
        void run() override { succeeded = runAppleScript (source, result); }
        juce::String source, result;
        // Starting true means the EXPECT_FALSE below fails unless the run really returned false.
        std::atomic<bool> succeeded { true };
    } runner (script);

    runner.startThread();
    // Two lines in the file mean both the background child and the shell exist before the stop is
    // sent.
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return pids.loadFileAsString().trim().contains ("\n"); }));

    runner.signalThreadShouldExit();
    ASSERT_TRUE (qvxtest::pumpUntil ([&] { return ! runner.isThreadRunning(); }));

    // A stop counts as failure with a fixed message, and the script's next line never runs.
    EXPECT_FALSE (runner.succeeded);
    EXPECT_EQ (runner.result, "The operation was stopped.");
    EXPECT_FALSE ((scratch / "next").exists());

    // The signal reaches the background child as it reaches the shell, but a loaded machine may
    // take a moment to schedule its end.
    for (auto& pid : juce::StringArray::fromLines (pids.loadFileAsString().trim()))
        EXPECT_TRUE (qvxtest::pumpUntil ([&] { return ! qvxtest::isProcessRunning (pid.getIntValue()); }))
            << "process " << pid << " still runs";
}
