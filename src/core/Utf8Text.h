#pragma once

#include <juce_core/juce_core.h>

/** Text made from bytes that came from outside the program (a store's answer, its headers), which
    are meant to be UTF-8 but need not be. Every sequence that is no UTF-8 (a stray continuation
    byte, a sequence cut short, an overlong form, a surrogate, a code point beyond U+10FFFF, or a
    byte that never occurs in UTF-8) stands as one U+FFFD in the text, and the bytes after it are
    read as they are: a bad byte never swallows the quote or the bracket that follows it. JUCE's own
    conversion assumes valid input and reads such bytes as whatever they seem to start.

    The text ends at the first zero byte, as a juce::String does. */
juce::String decodeUtf8 (const char* data, size_t numBytes);

/** True when the bytes are text that decodeUtf8 gives back as they are: UTF-8 through and
    through, without a zero byte. */
bool isUtf8Text (const char* data, size_t numBytes);

/** The replacement of a sequence that is no UTF-8. */
constexpr juce::juce_wchar utf8ReplacementCharacter = 0xfffd;
