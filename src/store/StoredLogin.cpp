#include "store/StoredLogin.h"

#include "core/AtomicFile.h"
#include "core/BoundedFileRead.h"
#include "core/FileStatus.h"
#include "core/Utf8Text.h"
#include "settings/DataFolders.h"
#include "store/StoreEndpoints.h"

#include <juce_cryptography/juce_cryptography.h>

namespace StoredLogin
{
namespace
{
// Proves that a file was deciphered with the right key.
constexpr const char* marker = "QVXStackardStoredLogin";

std::unique_ptr<juce::BlowFish> makeCipher (const juce::String& key)
{
    const auto bytes = key.toUTF8();
    const auto numBytes = (int) bytes.sizeInBytes() - 1;

    if (numBytes <= 0)
        return nullptr;

    return std::make_unique<juce::BlowFish> (bytes.getAddress(), numBytes);
}
} // namespace

juce::String encode (const Credentials& credentials, const juce::String& key)
{
    auto cipher = makeCipher (key);

    if (cipher == nullptr)
        return {};

    juce::MemoryOutputStream plain;
    plain << credentials.username << "\n" << credentials.password << "\n" << marker;
    plain.flush();

    auto block = plain.getMemoryBlock();
    cipher->encrypt (block);
    return juce::String::toHexString (block.getData(), (int) block.getSize(), 1);
}

bool decode (const juce::String& fileText, const juce::String& key, Credentials& credentials)
{
    auto cipher = makeCipher (key);

    if (cipher == nullptr)
        return false;

    // Read as every reader of this file reads it: pairs of digits in either case, anything between
    // them skipped, a last single digit dropped.
    juce::MemoryBlock block;
    block.loadFromHexString (fileText);

    // Only whole blocks are enciphered; other bytes stay as they are (and then fail the marker).
    // The padding is as long as its last byte says, when that is 1 to 8.
    auto plainSize = (int) block.getSize();

    if (block.getSize() % 8 == 0)
    {
        const auto unpadded = cipher->decrypt (block.getData(), block.getSize());

        if (unpadded >= 0)
            plainSize = unpadded;
    }

    // Bytes that are no UTF-8, or a zero byte (a file of another key whose padding happens to check
    // out), are no login this program wrote; JUCE's strings must not hold them (they read past such
    // a sequence).
    const auto* plain = static_cast<const char*> (block.getData());

    if (! isUtf8Text (plain, (size_t) plainSize))
        return false;

    juce::StringArray lines;
    lines.addLines (decodeUtf8 (plain, (size_t) plainSize));

    if (lines.size() != 3 || lines[2] != marker)
        return false;

    credentials.username = lines[0];
    credentials.password = lines[1];
    return true;
}

bool write (const Credentials& credentials)
{
    const auto text = encode (credentials, getMachineIdentifier());

    if (text.isEmpty())
        return false;

    const juce::File file (getUserConfigFile());
    file.getParentDirectory().createDirectory();
    return writeFileAtomically (file, text, 0600);
}

ReadResult read (Credentials& credentials)
{
    const juce::File file (getUserConfigFile());
    const auto text = readTextFileUpTo (file, maxFileBytes);

    switch (text.outcome)
    {
        case FileReadOutcome::missing: return ReadResult::noFile;
        case FileReadOutcome::unreadable:
        case FileReadOutcome::noDescriptor: return ReadResult::unreadable;
        // A folder is nobody's stored login, and not ours to delete.
        case FileReadOutcome::damaged:
            return FileStatus::of (file, true).kind == FileStatus::Kind::folder ? ReadResult::noFile
                                                                                : ReadResult::notValid;
        case FileReadOutcome::read: break;
    }

    return decode (text.content, getMachineIdentifier(), credentials) ? ReadResult::ok : ReadResult::notValid;
}

void remove()
{
    const juce::File file (getUserConfigFile());
    deleteFileEntry (file);

    // A write cut off by a crash leaves a temporary file that holds the enciphered password too.
    // The clean-up at start waits until such files are old; forgetting the login does not.
    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false,
                                                            "." + file.getFileName() + ".tmp-*", juce::File::findFiles))
        if (isAtomicWriteTemporaryName (entry.getFile().getFileName().toRawUTF8()))
            entry.getFile().deleteFile();
}
} // namespace StoredLogin
