#pragma once

#include <juce_core/juce_core.h>

namespace qvxtest
{
/** Lets the program's HTTPS transfers in this test process trust one more certificate (a PEM file,
    such as the fixture store's self-signed one) besides the system's authorities, for as long as
    the object lives. Certificate checking itself stays on.

    JUCE gives no access to libcurl's options, so the test program puts its own curl_easy_setopt in
    front of libcurl's: it passes every option on and, when a transfer sets its address, also names
    this file as its certificate authority. The program itself is never built with this. */
class TrustedTestCertificate
{
public:
    explicit TrustedTestCertificate (const juce::File& certificateFile);
    ~TrustedTestCertificate();

    JUCE_DECLARE_NON_COPYABLE (TrustedTestCertificate)
};
} // namespace qvxtest
