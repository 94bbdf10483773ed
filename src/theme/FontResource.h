#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's own fonts: the eight embedded Open Sans faces as typefaces, made once and shared.

    Created lazily under its creation lock (JUCE's singleton holder, whose instance pointer is atomic,
    so the unlocked first look at it is not a data race); the application deletes it at shutdown,
    after the window and the texts. Fonts made from it hold their own references to the typefaces and
    stay usable after the provider is gone. */
class FontResource
{
public:
    FontResource();
    ~FontResource();

    // Every face is held, though the program reads only regular, italic, semiBold and bold.
    juce::Typeface::Ptr light;
    juce::Typeface::Ptr lightItalic;
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr italic;
    juce::Typeface::Ptr semiBold;
    juce::Typeface::Ptr semiBoldItalic;
    juce::Typeface::Ptr bold;
    juce::Typeface::Ptr boldItalic;

    JUCE_DECLARE_SINGLETON (FontResource, false)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontResource)
};

/** A font of the given height (JUCE keeps it within 0.1 .. 10000) in the embedded Open Sans Regular. */
juce::Font getRegularFont (float height);

/** The same in Open Sans SemiBold. */
juce::Font getSemiBoldFont (float height);

/** The same in Open Sans Bold. */
juce::Font getBoldFont (float height);

/** The embedded icon font (Font Awesome 4.7), made on first use and shared until the process ends.
    Draw a glyph by setting juce::Font (getIconTypeface()) at the wanted height and writing the
    glyph's one-character text (see IconGlyphs.h). */
juce::Typeface::Ptr getIconTypeface();

/** A font of the given height in the icon typeface. */
juce::Font getIconFont (float height);

/** Starts making the embedded faces (FontResource's and the icon typeface) on a thread of its own.
    The first face made pays for JUCE's one look through the system's font folders (it reads every
    font file there), so the program starts this before it builds its window and calls waitForFonts
    before anything of it may resolve a font: JUCE's list of faces is no object for two threads. */
void startLoadingFonts();

/** Waits until what startLoadingFonts started is done (returns at once when nothing was started). */
void waitForFonts();
