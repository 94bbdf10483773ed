#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// Names that come from the store (product titles, version texts) become parts of paths that are
// created, run and deleted, some with administrator rights. These checks are the one gate.

/** True when part names one entry inside the folder it lies in: not empty, not made of dots only,
    and no "/" or "\\". "." and ".." lead elsewhere, and JUCE's folder listing skips every name of
    dots only, so a folder named "..." could never be listed, or deleted, again. The one rule for a
    path component, whether it comes from the store or from an archive. */
bool isPlainPathComponent (std::string_view part);

/** True when name can stand as exactly one path component (isPlainPathComponent) in the commands
    and scripts it goes into: besides, no NUL or other control character, and no leading "-" (which
    a command would read as an option). */
bool isSafePathComponent (const juce::String& name);

/** True when every part of path between "/" or "\\" is a plain path component (isPlainPathComponent;
    a folder's path may end with one "/" or "\\"): a path below the folder it is taken from, as an
    archive entry's name must be. Judged on the text, before any juce::File is made of it:
    juce::File gives "." and ".." meanings of its own (a final ".." stays unresolved, so
    "folder/.." counts as a child of the folder). */
bool isPlainRelativePath (const juce::String& path);

/** True when path lies strictly inside folder once both are made absolute and "." and ".."
    are resolved (no symlinks are followed). */
bool isPathInsideFolder (const juce::File& path, const juce::File& folder);

/** The file at relativePath below folder, taken literally. juce::File::getChildFile reads a
    relative path that starts with "~" as a home folder ("~Tilde Verb.vst3" would name the home of
    a user "Tilde Verb.vst3"), so every path built from a product title, a bundle or an archive
    entry goes through here. "." and ".." are resolved on the text (never above "/"), so the file is
    always an absolute path; whether it lies inside folder is the caller's question. */
juce::File getLiteralChildFile (const juce::File& folder, const juce::String& relativePath);

/** The same file as juce::File (path), made without JUCE's parsing when path is in the form that
    parsing leaves as it is (starts with "/", no "//", no "./", no trailing "/"): the plug-in scan
    makes thousands of files from paths it joined itself, and the parse's searches through the text
    would be a large part of the scan's work. Any other path is parsed by juce::File. Any thread. */
juce::File fileOfAbsolutePath (const juce::String& path);

/** As file.existsAsFile() (an entry there that is not a folder), with one look at the file system
    where JUCE makes two: the plug-in scan asks it of every cached installer and configuration file.
    Any thread. */
bool existsAsFile (const juce::File& file);
