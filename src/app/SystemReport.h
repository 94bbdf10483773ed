#pragma once

#include "store/SessionRules.h"

#include <juce_core/juce_core.h>

/** The system report: a plain text about the program's version, this computer, the catalog with
    the installation state of every product, and all preferences, which the user reads, copies or
    saves when asking us for help. Built from scratch on every request; a pure function of what it
    is given, so it can be checked without a window, a clock or a machine. */
namespace SystemReport
{
struct Inputs
{
    /** When the report is made (its first line). */
    juce::Time created;

    /** The computer and this build, as the catalog request describes them. */
    SessionRules::MachineDescription machine;

    /** The catalog in hand, with the scan's installation keys. Only a deep copy is changed. */
    juce::var catalog;

    /** The preference store's loaded object. */
    juce::var preferences;
};

/** The report's lines joined with "\n"; section headings begin with "=====". */
juce::String build (const Inputs& inputs);

/** The catalog's products ("software") without their long texts, prices and links, and without
    the bundles, as multi-line JSON with every quotation mark, brace, bracket and comma removed:
    one "key: value" per line, indented by nesting. Keys named like a token or a password are left
    out, at any depth. */
juce::String describeInstallations (const juce::var& catalog);

/** "key: value\n" for every preference, in the object's order, but those named like a token or a
    password. */
juce::String describePreferences (const juce::var& preferences);
} // namespace SystemReport
