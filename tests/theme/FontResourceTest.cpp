/*
 * Checks the font provider: a single FontResource instance, made on first use, holds eight
 * embedded Open Sans faces, and free functions hand out fonts and the icon typeface built from it.
 * The tests share that instance, and several call FontResource::deleteInstance first so that the
 * next call has to build it again. They check concurrent creation, survival of old fonts after
 * deletion, and creation by the loader thread started with startLoadingFonts and joined by
 * waitForFonts. Glyph shapes are compared as paths, and drawsSomething renders into an image to
 * prove a font really paints.
 */
#include "theme/FontResource.h"
#include "theme/IconGlyphs.h"

#include "QvxFonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
// Passes the character as the glyph number; the tests only compare these paths with each other or
// test them for emptiness, so equal paths mean the same drawn shape.
juce::Path outlineOf (const juce::Typeface::Ptr& typeface, juce::juce_wchar character)
{
    juce::Path path;
    typeface->getOutlineForGlyph ((int) character, path);
    return path;
}

/** Draws text in the font into an image and tells whether any pixel was touched. */
bool drawsSomething (const juce::Font& font, const juce::String& text)
{
    // The last argument clears the image to transparent, so any pixel with alpha above zero was
    // painted by the text.
    juce::Image image (juce::Image::ARGB, 80, 40, true);

    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, image.getBounds(), juce::Justification::centred);
    }

    // Returns at the first touched pixel; text that draws nothing leaves every pixel at alpha 0
    // and gives false.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;

    return false;
}
} // namespace

TEST (FontResource, EveryEmbeddedFaceLoadsAsItsOwnTypeface)
{
    auto* fonts = FontResource::getInstance();

    // Each entry pairs a pointer to a FontResource member with the names FreeType should report,
    // so one loop can read every face from the instance.
    struct Face
    {
        juce::Typeface::Ptr FontResource::*member;
        const char* family;
        const char* style;
    };

    // FreeType names every face by its typographic family and style.
    const Face faces[] { { &FontResource::light, "Open Sans", "Light" },
                         { &FontResource::lightItalic, "Open Sans", "Light Italic" },
                         { &FontResource::regular, "Open Sans", "Regular" },
                         { &FontResource::italic, "Open Sans", "Italic" },
                         { &FontResource::semiBold, "Open Sans", "Semibold" },
                         { &FontResource::semiBoldItalic, "Open Sans", "Semibold Italic" },
                         { &FontResource::bold, "Open Sans", "Bold" },
                         { &FontResource::boldItalic, "Open Sans", "Bold Italic" } };

    // Raw pointers: if two members shared one typeface, the set would end up with fewer than 8
    // entries.
    std::set<juce::Typeface*> distinct;

    for (const auto& face : faces)
    {
        const auto& typeface = fonts->*(face.member);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), juce::String (face.family));
        EXPECT_EQ (typeface->getStyle(), juce::String (face.style));
        EXPECT_FALSE (outlineOf (typeface, 'g').isEmpty()) << face.family << " " << face.style;
        distinct.insert (typeface.get());
    }

    EXPECT_EQ (distinct.size(), 8u);
    // The weights really differ: a bold "g" is not a regular one.
    EXPECT_NE (outlineOf (fonts->bold, 'g'), outlineOf (fonts->regular, 'g'));
    EXPECT_NE (outlineOf (fonts->semiBold, 'g'), outlineOf (fonts->regular, 'g'));
}

TEST (FontResource, FontFunctionsGiveTheirFaceAtTheHeightJuceAllows)
{
    auto* fonts = FontResource::getInstance();

    struct Case
    {
        juce::Font (*function) (float);
        juce::Typeface::Ptr FontResource::*face;
        float asked, got;
    };

    // Heights outside the allowed range come back clamped: 0 and -5 give 0.1, while 20000 and 1e6
    // give 10000; 14, 18 and 20 pass unchanged.
    const Case cases[] { { getRegularFont, &FontResource::regular, 14.0f, 14.0f },
                         { getRegularFont, &FontResource::regular, 0.0f, 0.1f },
                         { getRegularFont, &FontResource::regular, 20000.0f, 10000.0f },
                         { getSemiBoldFont, &FontResource::semiBold, 18.0f, 18.0f },
                         { getSemiBoldFont, &FontResource::semiBold, -5.0f, 0.1f },
                         { getBoldFont, &FontResource::bold, 20.0f, 20.0f },
                         { getBoldFont, &FontResource::bold, 1.0e6f, 10000.0f } };

    for (const auto& c : cases)
    {
        const auto font = c.function (c.asked);
        EXPECT_FLOAT_EQ (font.getHeight(), c.got) << "asked " << c.asked;
        // The font must carry the provider's own typeface object, not merely an equal one.
        EXPECT_EQ (font.getTypefacePtr(), fonts->*(c.face)) << "asked " << c.asked;
        EXPECT_FALSE (font.isUnderlined());
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
    }
}

TEST (FontResource, TheIconTypefaceIsMadeOnceForEveryCaller)
{
    const auto first = getIconTypeface();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "FontAwesome");

    std::vector<std::thread> threads;
    // Eight threads may fail at the same moment, so the count of mismatches is atomic.
    std::atomic<int> different { 0 };

    for (int i = 0; i < 8; ++i)
        threads.emplace_back ([&] {
            if (getIconTypeface() != first)
                ++different;
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (different.load(), 0);
    EXPECT_EQ (getIconFont (17.0f).getTypefacePtr(), first);
    EXPECT_FLOAT_EQ (getIconFont (17.0f).getHeight(), 17.0f);
}

TEST (FontResource, ThreadsAskingTogetherGetOneProvider)
{
    // Without the delete, every thread would simply find the existing instance and the creation
    // race would go untested.
    FontResource::deleteInstance();

    // Threads spin until every one has been started, so their getInstance calls overlap as much as
    // possible.
    std::atomic<bool> go { false };
    std::vector<FontResource*> seen (8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&, i] {
            while (! go.load())
                std::this_thread::yield();

            seen[i] = FontResource::getInstance();
        });

    go = true;

    for (auto& t : threads)
        t.join();

    // Every thread must have received the one instance that survived; the check after the loop
    // rules out all of them seeing nullptr.
    for (auto* instance : seen)
        EXPECT_EQ (instance, FontResource::getInstanceWithoutCreating());

    EXPECT_NE (seen.front(), nullptr);
}

TEST (FontResource, TheProviderIsDeletedAndMadeAgainWhileOldFontsStillDraw)
{
    const auto before = getRegularFont (20.0f);
    // Holds its own reference to the old face, so it stays alive after the provider is deleted and
    // can be compared with the rebuilt one.
    const juce::Typeface::Ptr oldRegular = FontResource::getInstance()->regular;

    FontResource::deleteInstance();
    EXPECT_EQ (FontResource::getInstanceWithoutCreating(), nullptr);

    // A font made before the provider went keeps its face alive and still draws.
    EXPECT_EQ (before.getTypefacePtr(), oldRegular);
    EXPECT_TRUE (drawsSomething (before, "Open"));

    // Asking for a font builds a new provider, as the next assertion confirms.
    const auto after = getRegularFont (20.0f);
    ASSERT_NE (FontResource::getInstanceWithoutCreating(), nullptr);
    EXPECT_NE (after.getTypefacePtr(), oldRegular);
    // The rebuilt face is a separate object drawn from the same data, so the outline of 'Q'
    // matches.
    EXPECT_EQ (outlineOf (after.getTypefacePtr(), 'Q'), outlineOf (oldRegular, 'Q'));
    EXPECT_TRUE (drawsSomething (after, "Open"));
}

TEST (FontResource, EveryIconTheProgramDrawsHasItsOwnOutlineNotTheMissingGlyphBox)
{
    const auto icons = getIconTypeface();

    // Unmapped code points all draw the font's missing-glyph shape (.notdef): a glyph that merely
    // has an outline proves nothing, it must differ from that one.
    const auto missing = outlineOf (icons, 0xe000);
    // Three unrelated code points share one outline, which fixes what "missing" looks like; the
    // assertions stop the test if the font maps any of them.
    ASSERT_EQ (missing, outlineOf (icons, 0x10fffd));
    ASSERT_EQ (missing, outlineOf (icons, 'A'));

    std::vector<juce::Path> outlines;

    for (auto codePoint : IconGlyphs::all)
    {
        const auto outline = outlineOf (icons, codePoint);
        EXPECT_FALSE (outline.isEmpty()) << std::hex << (int) codePoint;
        EXPECT_NE (outline, missing) << std::hex << (int) codePoint;

        // Compares each icon with every earlier one; outlines are pushed in the order of
        // IconGlyphs::all, so index i names the earlier code point.
        for (size_t i = 0; i < outlines.size(); ++i)
            EXPECT_NE (outline, outlines[i])
                << std::hex << (int) codePoint << " looks like " << (int) IconGlyphs::all[i];

        outlines.push_back (outline);
    }

    // And a tick is drawn as a tick: it fills pixels where the glyph is.
    EXPECT_TRUE (drawsSomething (getIconFont (30.0f), IconGlyphs::text (IconGlyphs::tick)));
}

TEST (FontResource, FacesMadeOnTheLoaderThreadAreTheOnesLaterCallersDrawWith)
{
    // After the delete, any instance seen below can only have come from the loader.
    FontResource::deleteInstance();

    // Nothing started: the wait returns at once.
    waitForFonts();
    EXPECT_EQ (FontResource::getInstanceWithoutCreating(), nullptr);

    startLoadingFonts();
    waitForFonts();

    // Made by the loader's thread, not by the calls below.
    auto* made = FontResource::getInstanceWithoutCreating();
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (FontResource::getInstance(), made);
    EXPECT_EQ (getRegularFont (20.0f).getTypefacePtr(), made->regular);
    EXPECT_TRUE (drawsSomething (getRegularFont (20.0f), "Open"));
    EXPECT_TRUE (drawsSomething (getIconFont (20.0f), IconGlyphs::text (IconGlyphs::tick)));
}
