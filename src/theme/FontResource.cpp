#include "theme/FontResource.h"

#include "theme/IconGlyphs.h"

#include "QvxFonts.h"

#include <future>
#include <mutex>

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Font makeFont (const juce::Typeface::Ptr& face, float height)
{
    juce::Font font (face);
    font.setHeight (height);
    return font;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (FontResource)

FontResource::FontResource()
{
    bold = makeTypeface (QvxFonts::OpenSansBold_ttf, QvxFonts::OpenSansBold_ttfSize);
    boldItalic = makeTypeface (QvxFonts::OpenSansBoldItalic_ttf, QvxFonts::OpenSansBoldItalic_ttfSize);
    semiBold = makeTypeface (QvxFonts::OpenSansSemibold_ttf, QvxFonts::OpenSansSemibold_ttfSize);
    semiBoldItalic = makeTypeface (QvxFonts::OpenSansSemiboldItalic_ttf, QvxFonts::OpenSansSemiboldItalic_ttfSize);
    regular = makeTypeface (QvxFonts::OpenSansRegular_ttf, QvxFonts::OpenSansRegular_ttfSize);
    italic = makeTypeface (QvxFonts::OpenSansItalic_ttf, QvxFonts::OpenSansItalic_ttfSize);
    light = makeTypeface (QvxFonts::OpenSansLight_ttf, QvxFonts::OpenSansLight_ttfSize);
    lightItalic = makeTypeface (QvxFonts::OpenSansLightItalic_ttf, QvxFonts::OpenSansLightItalic_ttfSize);
}

FontResource::~FontResource()
{
    clearSingletonInstance();
}

juce::Font getRegularFont (float height)
{
    return makeFont (FontResource::getInstance()->regular, height);
}

juce::Font getSemiBoldFont (float height)
{
    return makeFont (FontResource::getInstance()->semiBold, height);
}

juce::Font getBoldFont (float height)
{
    return makeFont (FontResource::getInstance()->bold, height);
}

juce::Typeface::Ptr getIconTypeface()
{
    // A function-local static: made once even when two threads ask at the same moment, released
    // when the process ends.
    static const juce::Typeface::Ptr iconTypeface = [] {
        auto typeface = makeTypeface (QvxFonts::FontAwesome_otf, QvxFonts::FontAwesome_otfSize);

        // Load one glyph now, so that the leak counters of JUCE's glyph and path objects are made
        // before this static and so are destroyed after it: otherwise the glyphs it still holds at
        // exit are reported as leaks.
        juce::Path glyph;
        typeface->getOutlineForGlyph ((int) IconGlyphs::tick, glyph);
        return typeface;
    }();

    return iconTypeface;
}

juce::Font getIconFont (float height)
{
    return makeFont (getIconTypeface(), height);
}

namespace
{
struct FontLoading
{
    std::mutex lock;
    std::future<void> done;
};

FontLoading& getFontLoading()
{
    static FontLoading loading;
    return loading;
}
} // namespace

void startLoadingFonts()
{
    auto& loading = getFontLoading();
    const std::lock_guard<std::mutex> lock (loading.lock);

    if (! loading.done.valid())
        loading.done = std::async (std::launch::async, [] {
            FontResource::getInstance();
            getIconTypeface();
        });
}

void waitForFonts()
{
    std::future<void> done;

    {
        auto& loading = getFontLoading();
        const std::lock_guard<std::mutex> lock (loading.lock);
        done = std::move (loading.done);
    }

    if (done.valid())
        done.get();
}
