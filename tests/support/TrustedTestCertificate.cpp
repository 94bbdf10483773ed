/*
 * Puts a curl_easy_setopt in front of libcurl's. Every option goes on to libcurl's own function,
 * and a successful CURLOPT_URL is followed by CURLOPT_CAINFO naming the file of a live
 * TrustedTestCertificate. trustedFile, guarded by trustLock, is the only state the object and the
 * hook share.
 */
#include "support/TrustedTestCertificate.h"

// The options are passed on with the types libcurl expects, so its type-checking macros are not
// wanted for the function defined here.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace
{
std::mutex trustLock;
std::string trustedFile;

using SetOption = CURLcode (*) (CURL*, CURLoption, ...);

SetOption getLibcurlSetOption()
{
    // RTLD_NEXT finds the next definition after this one, libcurl's; the static looks it up only
    // once.
    static const auto real = reinterpret_cast<SetOption> (::dlsym (RTLD_NEXT, "curl_easy_setopt"));
    return real;
}
} // namespace

extern "C" CURLcode curl_easy_setopt (CURL* handle, CURLoption option, ...)
{
    const auto real = getLibcurlSetOption();

    va_list arguments;
    va_start (arguments, option);
    CURLcode result;

    // A variadic argument must be read with the type it was passed with: options below
    // CURLOPTTYPE_OBJECTPOINT take a long, the curl_off_t range a curl_off_t, all the others a
    // pointer.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real (handle, option, va_arg (arguments, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = real (handle, option, va_arg (arguments, curl_off_t));
    else // data and function pointers
        result = real (handle, option, va_arg (arguments, void*));

    va_end (arguments);

    if (option == CURLOPT_URL && result == CURLE_OK)
    {
        const std::lock_guard<std::mutex> lock (trustLock);

        // With no object alive, transfers keep what the program set; libcurl copies string
        // options, so clearing the path later leaves handles already set untouched.
        if (! trustedFile.empty())
            real (handle, CURLOPT_CAINFO, trustedFile.c_str());
    }

    return result;
}

namespace qvxtest
{
TrustedTestCertificate::TrustedTestCertificate (const juce::File& certificateFile)
{
    const std::lock_guard<std::mutex> lock (trustLock);
    trustedFile = certificateFile.getFullPathName().toStdString();
}

TrustedTestCertificate::~TrustedTestCertificate()
{
    const std::lock_guard<std::mutex> lock (trustLock);
    trustedFile.clear();
}
} // namespace qvxtest
