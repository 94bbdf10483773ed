#pragma once

#include <juce_core/juce_core.h>

// What a transfer may take from a server's answer: where a redirect may lead and which file name
// extension a download may get. Pure rules, kept apart from the transfer thread so they can be
// checked on their own.

/** True for the statuses that send the client elsewhere with a "Location" header: 301, 302, 303,
    307 and 308. */
bool isRedirectStatus (int statusCode);

/** True when the request that follows a redirect repeats the method and the form body (307 and
    308). After 301, 302 and 303 a form post continues as a plain GET of the new address, as browsers
    and curl do. */
bool redirectKeepsMethod (int statusCode);

/** True for a host that is this machine's loopback: "localhost", an IPv4 address of 127.0.0.0/8
    written as four decimal numbers, or "[::1]". */
bool isLoopbackHost (const juce::String& host);

/** The absolute address that a redirect from currentAddress with this "Location" value leads to,
    or an empty text when it must not be followed: no location, control characters or blanks in it
    or in the address it leads to (a relative location keeps parts of currentAddress),
    user information before the host, a scheme other than http or https, a step from https down to
    plain http, or plain http to a host that is not a loopback host (which would send the request
    and its answer in the clear; the store's own address is held to the same rule). Relative
    locations are resolved against currentAddress. */
juce::String resolveRedirectAddress (const juce::String& currentAddress, const juce::String& location);

/** True when two absolute http or https addresses have the same scheme, host and port (an absent
    port is the scheme's own); schemes and hosts are compared without case. */
bool isSameOrigin (const juce::String& firstAddress, const juce::String& secondAddress);

/** The extension (without the dot) of the file name that a "Content-Disposition" value names in its
    "filename" or "filename*" parameter, when it is a plain one: letters and digits only. Anything
    else (no file name, no dot, other characters) gives an empty text. */
juce::String getContentDispositionExtension (const juce::String& headerValue);

/** The file a download is stored as: target itself, or target with its own extension replaced by
    the plain one the "Content-Disposition" value names. Folders and the rest of the name never
    change. */
juce::File applyContentDispositionExtension (const juce::File& target, const juce::String& headerValue);
