#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The code points of the icon font's glyphs that the program draws. A glyph is drawn as a
    one-character text in a font made from getIconTypeface(). */
namespace IconGlyphs
{
constexpr juce::juce_wchar tick = 0xf00c;
constexpr juce::juce_wchar cross = 0xf00d;
constexpr juce::juce_wchar home = 0xf015;
constexpr juce::juce_wchar refresh = 0xf021;
constexpr juce::juce_wchar book = 0xf02d;
constexpr juce::juce_wchar list = 0xf03a;
constexpr juce::juce_wchar questionSign = 0xf059;
constexpr juce::juce_wchar infoSign = 0xf05a;
constexpr juce::juce_wchar shoppingCart = 0xf07a;
constexpr juce::juce_wchar cogs = 0xf085;
constexpr juce::juce_wchar comments = 0xf086;
constexpr juce::juce_wchar twitter = 0xf099;
constexpr juce::juce_wchar facebook = 0xf09a;
constexpr juce::juce_wchar bullhorn = 0xf0a1;
constexpr juce::juce_wchar certificate = 0xf0a3;
constexpr juce::juce_wchar wrench = 0xf0ad;
constexpr juce::juce_wchar threeBars = 0xf0c9;
constexpr juce::juce_wchar bulletedList = 0xf0ca;
constexpr juce::juce_wchar cloudDownload = 0xf0ed;
constexpr juce::juce_wchar angleDown = 0xf107;
constexpr juce::juce_wchar circle = 0xf111;
constexpr juce::juce_wchar exclamation = 0xf12a;
constexpr juce::juce_wchar eraser = 0xf12d;
constexpr juce::juce_wchar ellipsisHorizontal = 0xf141;
constexpr juce::juce_wchar file = 0xf15b;
constexpr juce::juce_wchar youtube = 0xf167;
constexpr juce::juce_wchar bug = 0xf188;
constexpr juce::juce_wchar paypal = 0xf1ed;
constexpr juce::juce_wchar trash = 0xf1f8;
constexpr juce::juce_wchar cartPlus = 0xf217;
constexpr juce::juce_wchar cartArrowDown = 0xf218;

/** Every glyph above: the program draws no other code point of the icon font. */
constexpr std::array<juce::juce_wchar, 31> all {
    tick,         cross,        home,          refresh,   book,     list,        questionSign, infoSign,
    shoppingCart, cogs,         comments,      twitter,   facebook, bullhorn,    certificate,  wrench,
    threeBars,    bulletedList, cloudDownload, angleDown, circle,   exclamation, eraser,       ellipsisHorizontal,
    file,         youtube,      bug,           paypal,    trash,    cartPlus,    cartArrowDown
};

/** The one-character text that draws the glyph. */
inline juce::String text (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}
} // namespace IconGlyphs
