#include "platform/BundleInfo.h"

#include "core/BoundedFileRead.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// An information dictionary is a few kilobytes; anything near this size is not one.
constexpr size_t maximumPropertyListSize = 1024 * 1024;

/** The bytes of a regular file of sane size, or nothing. Opened without blocking, so a FIFO or a
    device dropped into a bundle cannot stall the scan (the analyzer is never killed, only asked to
    stop between products). */
bool readRegularFile (const juce::String& path, std::string& result)
{
    const auto bytes = readFileUpTo (juce::File (path), maximumPropertyListSize);

    if (! bytes.wasRead())
        return false;

    result.assign (static_cast<const char*> (bytes.content.getData()), bytes.content.getSize());
    return true;
}

void appendUtf8 (std::string& out, juce::juce_wchar c)
{
    char encoded[8] = {};
    juce::CharPointer_UTF8 writer (encoded);
    writer.write (c);
    out.append (encoded, (size_t) (writer.getAddress() - encoded));
}

/** Text between tags with its character and entity references replaced, appended to out; false
    for a reference that is no XML reference or names an entity that XML does not predefine (a
    property list defines none: the system's reader refuses the whole list then, and so do we). */
bool appendText (std::string_view text, std::string& out)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto amp = text.find ('&', i);
        out.append (text.substr (i, amp == std::string_view::npos ? amp : amp - i));

        if (amp == std::string_view::npos)
            return true;

        const auto semicolon = text.find (';', amp);

        if (semicolon == std::string_view::npos)
            return false;

        const auto name = text.substr (amp + 1, semicolon - amp - 1);
        i = semicolon + 1;

        static constexpr std::pair<std::string_view, char> predefined[] = {
            { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' }
        };

        if (auto* entity = std::find_if (std::begin (predefined), std::end (predefined),
                                         [name] (auto& e) { return e.first == name; });
            entity != std::end (predefined))
        {
            out += entity->second;
            continue;
        }

        if (name.size() < 2 || name[0] != '#')
            return false;

        const auto hex = name[1] == 'x';
        const auto digits = name.substr (hex ? 2 : 1);
        juce::int64 value = 0;

        for (auto c : digits)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c)
                                   : (c >= '0' && c <= '9' ? c - '0' : -1);

            if (digit < 0 || (value = value * (hex ? 16 : 10) + digit) > 0x10ffff)
                return false;
        }

        if (digits.empty() || value == 0 || (value >= 0xd800 && value <= 0xdfff))
            return false;

        appendUtf8 (out, (juce::juce_wchar) value);
    }

    return true;
}

/** The text of the string under key in the top-level dictionary of an XML property list, read in
    one pass over the bytes without building a document. The whole text must be well formed as far
    as a property list needs (tags closed in order, references known); otherwise, or when the key is
    missing, not in that dictionary, or holds no string, there is no value. */
class PropertyListReader
{
public:
    explicit PropertyListReader (std::string_view textToRead)
        : text (textToRead)
    {
    }

    bool read (std::string_view key, std::string& value)
    {
        std::vector<std::string_view> open;
        bool rootSeen = false, dictionarySeen = false, inDictionary = false, found = false;
        int childIndex = 0;         // elements so far among the dictionary's own children
        bool keyMatched = false;    // the last key among them was the one asked for
        bool collecting = false;    // inside one of the dictionary's children
        std::string_view childName; // ...and its name
        std::string childText;      // ...and its text so far
        std::string ignoredText;

        for (;;)
        {
            Token token;

            if (! next (token))
                return false;

            switch (token.kind)
            {
                case Token::end: return rootSeen && open.empty() && found;

                case Token::text:
                case Token::characterData:
                {
                    // Every text is decoded, kept or not: a bad reference anywhere spoils the list.
                    auto& out = collecting ? childText : ignoredText;
                    ignoredText.clear();

                    if (token.kind == Token::characterData)
                        out.append (token.content);
                    else if (! appendText (token.content, out))
                        return false;

                    if (! rootSeen && token.content.find_first_not_of (" \t\r\n") != std::string_view::npos)
                        return false;

                    break;
                }

                case Token::startTag:
                    if (open.empty())
                    {
                        if (rootSeen || token.content != "plist")
                            return false;

                        rootSeen = true;
                    }
                    else if (open.size() == 1 && ! dictionarySeen)
                    {
                        // Only the first element in the list counts, and it must be the dictionary.
                        dictionarySeen = true;
                        inDictionary = token.content == "dict";

                        if (! inDictionary)
                            return false;
                    }
                    else if (open.size() == 2 && inDictionary)
                    {
                        collecting = true;
                        childName = token.content;
                        childText.clear();
                    }

                    if (! token.selfClosing)
                    {
                        open.push_back (token.content);
                        break;
                    }

                    [[fallthrough]];

                case Token::endTag:
                    if (! token.selfClosing)
                    {
                        if (open.empty() || open.back() != token.content)
                            return false;

                        open.pop_back();
                    }

                    if (collecting && open.size() == 2)
                    {
                        // The dictionary's children come in pairs: a key, then its value.
                        collecting = false;
                        const auto isKey = childIndex++ % 2 == 0;

                        if (! isKey && keyMatched && ! found)
                        {
                            found = childName == "string";

                            if (! found)
                                return false;

                            value = childText;
                        }

                        keyMatched = isKey && childName == "key" && childText == key;
                    }

                    if (open.size() == 1 && inDictionary)
                        inDictionary = false;

                    if (rootSeen && open.empty())
                        return found; // what follows the list is no concern of ours

                    break;
            }
        }
    }

private:
    struct Token
    {
        enum Kind
        {
            end,
            text,
            characterData,
            startTag,
            endTag
        };

        Kind kind = end;
        std::string_view content; // the text, or the tag's name
        bool selfClosing = false;
    };

    bool startsWith (std::string_view prefix) const { return text.substr (position, prefix.size()) == prefix; }

    /** The first position from from on whose character is one of chars, or npos. A plain loop:
        std::string_view::find_first_of calls memchr once for every character it passes. */
    size_t findFirstOf (std::string_view chars, size_t from) const
    {
        for (auto i = from; i < text.size(); ++i)
            for (auto c : chars)
                if (text[i] == c)
                    return i;

        return std::string_view::npos;
    }

    /** Moves past the next occurrence of s; false when there is none. */
    bool skipPast (std::string_view s)
    {
        const auto at = text.find (s, position);

        if (at == std::string_view::npos)
            return false;

        position = at + s.size();
        return true;
    }

    /** The next piece of the text; false when the text is not well formed there. Declarations,
        processing instructions and comments are passed over. */
    bool next (Token& token)
    {
        for (;;)
        {
            token = {};

            if (position >= text.size())
                return true;

            if (text[position] != '<')
            {
                const auto tag = text.find ('<', position);
                token.kind = Token::text;
                token.content = text.substr (position, tag - position);
                position = tag == std::string_view::npos ? text.size() : tag;
                return true;
            }

            if (startsWith ("<![CDATA["))
            {
                const auto start = position + 9;

                if (! skipPast ("]]>"))
                    return false;

                token.kind = Token::characterData;
                token.content = text.substr (start, position - 3 - start);
                return true;
            }

            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;

                continue;
            }

            if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;

                continue;
            }

            if (startsWith ("<!"))
            {
                // A document type, with or without declarations of its own; nothing of it is used.
                const auto close = findFirstOf ("[>", position);

                if (close == std::string_view::npos)
                    return false;

                position = close;

                if (text[close] == '[' && ! skipPast ("]"))
                    return false;

                if (! skipPast (">"))
                    return false;

                continue;
            }

            return readTag (token);
        }
    }

    bool readTag (Token& token)
    {
        const auto closing = startsWith ("</");
        const auto nameStart = position + (closing ? 2 : 1);
        const auto nameEnd = findFirstOf (" \t\r\n/>", nameStart);

        if (nameEnd == std::string_view::npos || nameEnd == nameStart)
            return false;

        // Attributes are passed over; a quoted value may hold '>'.
        char quote = 0;
        auto i = nameEnd;

        for (; i < text.size() && (quote != 0 || text[i] != '>'); ++i)
            if (quote != 0 ? text[i] == quote : (text[i] == '"' || text[i] == '\''))
                quote = quote != 0 ? 0 : text[i];

        if (i >= text.size())
            return false;

        token.kind = closing ? Token::endTag : Token::startTag;
        token.content = text.substr (nameStart, nameEnd - nameStart);
        token.selfClosing = ! closing && text[i - 1] == '/';
        position = i + 1;
        return true;
    }

    std::string_view text;
    size_t position = 0;
};
} // namespace

juce::String getBundleShortVersionString (const juce::File& bundle)
{
    const auto& path = bundle.getFullPathName();

    if (path.isEmpty())
        return {};

    std::string bytes;

    if (! readRegularFile (path + "/Contents/Info.plist", bytes))
        return {};

    // A binary property list (or any other bytes that are not UTF-8 text, zero bytes included) is
    // no XML list.
    if (! isUtf8Text (bytes.data(), bytes.size()))
        return {};

    std::string_view text (bytes);

    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);

    // Read as text, never as a document that could pull entities from other files: the list comes
    // from whoever made the bundle.
    std::string version;

    if (! PropertyListReader (text).read ("CFBundleShortVersionString", version))
        return {};

    return decodeUtf8 (version.data(), version.size());
}
