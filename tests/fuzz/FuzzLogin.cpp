#include "fuzz/FuzzSupport.h"

#include "store/StoredLogin.h"

namespace
{
/** A machine identifier of the form the store's are (the key the login is enciphered with). */
const juce::String key ("5b1f0c7e2a9d4e3b8c6f1a0d9e8b7c6a");

bool sameCredentials (const StoredLogin::Credentials& a, const StoredLogin::Credentials& b)
{
    return a.username == b.username && a.password == b.password;
}

/** True when the credentials' text comes back from the file this program writes for them. */
bool survivesStoring (const StoredLogin::Credentials& credentials)
{
    StoredLogin::Credentials read;
    return StoredLogin::decode (StoredLogin::encode (credentials, key), key, read)
        && sameCredentials (read, credentials);
}
} // namespace

int fuzzLogin (const uint8_t* data, size_t size)
{
    const auto text = Fuzzing::textOf (data, size);

    // The input as the file's text: a login only when it deciphers to one, which is then stored
    // again the same.
    StoredLogin::Credentials credentials;

    if (StoredLogin::decode (text, key, credentials))
        FUZZ_EXPECT (survivesStoring (credentials));

    // The input as a name and a password (the login page takes no line breaks).
    const auto [username, password] = Fuzzing::splitAtFirstLine (text);

    if (! username.containsAnyOf ("\r\n") && ! password.containsAnyOf ("\r\n"))
        FUZZ_EXPECT (survivesStoring ({ username, password }));

    return 0;
}

QVX_FUZZ_ENTRY (fuzzLogin)
