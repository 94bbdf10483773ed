/*
 * Tests getBundleShortVersionString, which reads CFBundleShortVersionString from a bundle's
 * Contents/Info.plist. Each table row writes or creates something at that path inside a fresh
 * bundle folder and states the version expected, an empty string standing for every refusal: a
 * missing, binary, malformed or non-UTF-8 file, a value of the wrong type, a key only in a nested
 * dictionary, or a folder or fifo in the file's place. Afterwards the test checks that an entity
 * from an external DTD is not expanded, and that a plain file, a missing path or a default File
 * all give an empty string.
 */
#include "platform/BundleInfo.h"
#include "support/PluginTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Wraps the dictionary's content in an XML declaration and a plist/dict root, so each row writes
// only the part it varies.
juce::String plist (const juce::String& dictionaryContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + dictionaryContent
        + "</dict>\n</plist>\n";
}
} // namespace

TEST (BundleInfo, ShortVersionFromTheTopLevelDictionaryOnly)
{
    qvxtest::ScratchFolder scratch;

    // Defines entity v in a separate file; the last check points a DOCTYPE at it to see whether
    // external declarations are loaded.
    const auto dtd = scratch / "secret.dtd";
    dtd.replaceWithText ("<!ENTITY v \"7.7.7\">");

    struct Row
    {
        const char* name;
        std::function<void (const juce::File& infoPlist)> make;
        juce::String expected;
    };

    // Turns fixed text into a maker that writes it; the text is captured by value, so the maker
    // still holds it when the loop runs.
    const auto write = [] (juce::String text) { return [text] (const juce::File& f) { f.replaceWithText (text); }; };

    const Row rows[] = {
        { "xml property list", write (qvxtest::PluginTree::infoPlist ("1.2.3")), "1.2.3" },
        { "entities and non-ASCII",
          write (plist ("<key>CFBundleShortVersionString</key><string>2.0 &amp; " + juce::String::fromUTF8 ("\xce\xb2")
                        + "</string>\n")),
          "2.0 & " + juce::String::fromUTF8 ("\xce\xb2") },
        { "empty string", write (plist ("<key>CFBundleShortVersionString</key><string/>")), "" },
        { "no information file", [] (const juce::File&) {}, "" },
        { "malformed", write ("<plist><dict><key>CFBundleShortVersionString</key><string>1.0"), "" },
        { "binary property list",
          [] (const juce::File& f) {
              // Starts with the binary property list header, so the reader has to turn down this
              // format rather than parse it as XML.
              const unsigned char bytes[] = { 'b',  'p',  'l',  'i',  's',  't',  '0', '0',
                                              0xd1, 0x01, 0x02, 0x5f, 0x10, 0xff, 0xfe };
              f.replaceWithData (bytes, sizeof (bytes));
          },
          "" },
        // JUCE's check of UTF-8 stops at a zero byte, and takes surrogates.
        { "zero byte before a version that is no UTF-8",
          [] (const juce::File& f) {
              // The zero byte sits in a comment before a byte in the version that is not valid
              // UTF-8, so an empty result needs the bytes after the zero checked too.
              const std::string text = "<plist><!-- " + std::string (1, '\0')
                  + " --><dict><key>CFBundleShortVersionString</key><string>1.0\xf1</string></dict></plist>";
              f.replaceWithData (text.data(), text.size());
          },
          "" },
        { "surrogate in the version",
          [] (const juce::File& f) {
              // The version holds an encoded surrogate, which strict UTF-8 refuses.
              const std::string text =
                  "<plist><dict><key>CFBundleShortVersionString</key><string>1.\xed\xa0\x80</string></dict></plist>";
              f.replaceWithData (text.data(), text.size());
          },
          "" },
        { "key only in a nested dictionary",
          write (plist ("<key>Nested</key><dict><key>CFBundleShortVersionString</key><string>1.0</string></dict>")),
          "" },
        { "value that is no string", write (plist ("<key>CFBundleShortVersionString</key><integer>3</integer>")), "" },
        { "key as a value", write (plist ("<key>Name</key><key>CFBundleShortVersionString</key><string>5</string>")),
          "" },
        { "root that is no property list",
          write ("<dict><key>CFBundleShortVersionString</key><string>1.0</string></dict>"), "" },
        { "comments, character data and references",
          write (plist ("<!-- <key>CFBundleShortVersionString</key><string>9</string> -->"
                        "<key>CFBundle&#x53;hortVersionString</key><string><![CDATA[1.<2>]]>&#46;3</string>")),
          "1.<2>.3" },
        { "document type with declarations of its own and a byte-order mark",
          write (
              juce::String::fromUTF8 ("\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ELEMENT plist ANY> ]>\n"
                                      "<plist version=\"1.0\" note='a > b'><dict><key>CFBundleShortVersionString</key>"
                                      "<string>4.5</string></dict></plist>")),
          "4.5" },
        { "key after a nested dictionary that holds it",
          write (plist ("<key>Nested</key><dict><key>CFBundleShortVersionString</key><string>9</string></dict>"
                        "<key>CFBundleShortVersionString</key><string>2.1</string>")),
          "2.1" },
        { "entity that XML does not define, elsewhere in the list",
          write (plist ("<key>Other</key><string>&nbsp;</string><key>CFBundleShortVersionString</key>"
                        "<string>1.0</string>")),
          "" },
        { "tags closed out of order",
          write ("<plist><dict><key>CFBundleShortVersionString</key><string>1.0</string></plist></dict>"), "" },
        { "lists nested sixty thousand deep",
          write ("<plist><dict><key>A</key>" + juce::String::repeatedString ("<array>", 60000)
                 + juce::String::repeatedString ("</array>", 60000)
                 + "<key>CFBundleShortVersionString</key><string>6.0</string></dict></plist>"),
          "6.0" },
        { "information file that is a folder", [] (const juce::File& f) { f.createDirectory(); }, "" },
        { "fifo in place of the file",
          [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, "" },
    };

    // Gives each row its own bundle, B0.vst3, B1.vst3 and so on, so no row reads a file another
    // one wrote.
    int index = 0;

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto bundle = scratch / ("B" + juce::String (index++) + ".vst3");
        const auto infoPlist = bundle.getChildFile ("Contents/Info.plist");
        // Contents is created for every row, so makers only make the file itself; the row with no
        // information file leaves Contents empty.
        infoPlist.getParentDirectory().createDirectory();
        row.make (infoPlist);

        EXPECT_EQ (getBundleShortVersionString (bundle), row.expected);
    }

    // The bundle's maker chooses the document type: an entity from another file stays unexpanded.
    const auto hostile = scratch / "Hostile.vst3";
    hostile.getChildFile ("Contents").createDirectory();
    hostile.getChildFile ("Contents/Info.plist")
        .replaceWithText (
            "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"" + dtd.getFullPathName()
            + "\">\n<plist><dict><key>CFBundleShortVersionString</key><string>&v;</string></dict></plist>");
    // Only requires that the entity's value from the other file does not appear; what the reader
    // returns in its place is left open.
    EXPECT_FALSE (getBundleShortVersionString (hostile).contains ("7.7.7"));

    const auto plainFile = scratch / "Plain.vst";
    // A plain file whose text is a valid property list is no bundle, so nothing is read from it.
    plainFile.replaceWithText (qvxtest::PluginTree::infoPlist ("1.0"));
    EXPECT_EQ (getBundleShortVersionString (plainFile), "");
    EXPECT_EQ (getBundleShortVersionString (scratch / "Missing.vst"), "");
    // A default File has no path and gives an empty string as well.
    EXPECT_EQ (getBundleShortVersionString (juce::File()), "");
}
