#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace qvxtest
{
/** A graphics context that draws nothing and logs what is drawn: every fill (rectangles, paths,
    which is also how outlines, lines and strokes arrive), image and glyph, with the fill colour or
    gradient as JUCE's software renderer would use it (Graphics::setOpacity replaces a colour's alpha
    there, and a transparency layer scales it), the opacity set, the font and the glyph number.

    The glyph numbers of the program's embedded fonts are their Unicode code points, so text() reads
    back what was written. Coordinates are those of the Graphics the drawing started with. */
class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    enum class Kind
    {
        fill, // fillRect, fillRectList, fillPath (strokes and thick lines are paths)
        line, // drawLine (a hairline)
        image,
        glyph
    };

    struct Operation
    {
        Kind kind = Kind::fill;
        juce::Path path;               // the filled area; for a glyph, its outline as drawn
        juce::Rectangle<float> bounds; // the path's bounds
        juce::FillType fill;           // with the opacity and any layer's opacity applied
        float opacity = 1.0f;          // the last Graphics::setOpacity in effect (1 when none)
        juce::Font font;               // the font in effect (for glyphs)
        int glyph = 0;
        juce::AffineTransform transform; // for glyphs and images: where they were placed

        juce::Colour colour() const { return fill.colour; }
        bool isGradient() const { return fill.isGradient(); }
        bool isGlyph() const { return kind == Kind::glyph; }
    };

    explicit RecordingContext (juce::Rectangle<int> area = { 0, 0, 10000, 10000 });

    std::vector<Operation> operations;

    /** Every glyph operation, in drawing order. */
    std::vector<Operation> glyphs() const;

    /** Every operation that is not a glyph, in drawing order. */
    std::vector<Operation> shapes() const;

    /** The code points of the glyphs drawn, in order. */
    juce::String text() const;

    /** The glyphs of the n-th drawing pass that wrote the given text (whitespace is not drawn); a pass is
        a run of glyphs in one fill, such as a text or its shadow, whatever shapes lie between. */
    std::vector<Operation> glyphsOfPass (const juce::String& passText, int n = 0) const;

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;
    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<float> clip;
        juce::FillType fill;
        float opacity = 1.0f;
        float layerOpacity = 1.0f;
        juce::Font font;
    };

    void record (Kind kind, const juce::Path& pathInUserSpace, const juce::AffineTransform& pathTransform);
    juce::Rectangle<float> toDevice (juce::Rectangle<float> r) const;

    std::vector<State> stack;
    State& state() { return stack.back(); }
    const State& state() const { return stack.back(); }
};
} // namespace qvxtest

namespace qvxtest
{
/** Runs the drawing on a fresh recording context and returns what it drew. */
RecordingContext recordDrawing (const std::function<void (juce::Graphics&)>& draw);

/** The path Graphics::fillRoundedRectangle fills for these arguments. */
juce::Path roundedRectangle (float x, float y, float width, float height, float cornerSize);

/** One expected fill: the exact area and its colour. */
struct ExpectedFill
{
    juce::Path path;
    juce::uint32 argb;
};

/** Checks that the recorded shapes are exactly these fills, in order (gtest failures otherwise). */
void expectFills (const RecordingContext& drawn, const std::vector<ExpectedFill>& expected);

/** The vertical distance from the first glyph of one pass to the first of another. */
float verticalOffset (const std::vector<RecordingContext::Operation>& from,
                      const std::vector<RecordingContext::Operation>& to);
} // namespace qvxtest
