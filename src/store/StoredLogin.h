#pragma once

#include <juce_core/juce_core.h>

/** The stored login "user.conf": the user name, the password and a marker line, enciphered with
    Blowfish under a key made from this machine's identifier, written as lower-case hexadecimal
    pairs separated by blanks.

    The key is not a secret (the identifier goes to the store with every request), so what protects
    the password is the file itself: it is written through a temporary file and a rename, and only
    its owner may read or write it.
*/
namespace StoredLogin
{
struct Credentials
{
    juce::String username, password;
};

enum class ReadResult
{
    noFile,    // there is no stored login (nothing there, or a folder)
    ok,        // the credentials were read
    notValid,  // something is there that is no login of this machine: it does not decipher to one,
               // or it is no regular file, or longer than maxFileBytes
    unreadable // a file is there that cannot be read now (no permission, no descriptor left): it
               // may be the user's login, and stays
};

/** The longest file read: a login of the longest name and password the login page takes is a few
    kilobytes. A longer file is not valid. */
constexpr size_t maxFileBytes = (size_t) 1 << 20;

/** Writes the stored login (0600). False when it could not be written (nothing changes then). */
bool write (const Credentials& credentials);

/** Reads the stored login. */
ReadResult read (Credentials& credentials);

/** Deletes the stored login and whatever interrupted writes of it left (nothing happens when there
    is none). */
void remove();

/** The file's text for these credentials under key; "" when the key is empty. */
juce::String encode (const Credentials& credentials, const juce::String& key);

/** Deciphers a file's text with key; false unless it holds three lines ending with the marker. */
bool decode (const juce::String& fileText, const juce::String& key, Credentials& credentials);
} // namespace StoredLogin
