/*
 * Implements a graphics context that keeps a stack of drawing states and logs each fill, line,
 * image and glyph in device coordinates, with the fill as it would be painted. Transforms, clips,
 * opacity and the font live in the top State, and saveState, restoreState and the transparency
 * layers push and pop copies of it. record is the single place where an operation is built: it
 * folds the current transform into the path and the layer opacity into the colour. The free
 * helpers run a drawing on a fresh context and compare its log with expected fills or glyph
 * positions.
 */
#include "support/RecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvxtest
{
RecordingContext::RecordingContext (juce::Rectangle<int> area)
{
    // The stack always starts with one state, whose clip is the whole area in device space and
    // whose fill is opaque black.
    State initial;
    initial.clip = area.toFloat();
    initial.fill = juce::FillType (juce::Colours::black);
    stack.push_back (initial);
}

std::vector<RecordingContext::Operation> RecordingContext::glyphs() const
{
    std::vector<Operation> result;

    for (const auto& op : operations)
        if (op.isGlyph())
            result.push_back (op);

    return result;
}

std::vector<RecordingContext::Operation> RecordingContext::shapes() const
{
    std::vector<Operation> result;

    for (const auto& op : operations)
        if (! op.isGlyph())
            result.push_back (op);

    return result;
}

juce::String RecordingContext::text() const
{
    juce::String result;

    for (const auto& op : operations)
        if (op.isGlyph())
            result << juce::String::charToString ((juce::juce_wchar) op.glyph);

    return result;
}

// Passes are split only where two consecutive glyphs have different fills. For example, a shadow
// drawn in one colour followed by the same text in another yields two passes with equal text, and
// n = 1 picks the second.
std::vector<RecordingContext::Operation> RecordingContext::glyphsOfPass (const juce::String& passText, int n) const
{
    // A pass is a run of glyphs in one fill (shapes between them, such as underlines, do not end it).
    std::vector<std::vector<Operation>> passes;
    const Operation* previous = nullptr;

    for (const auto& op : operations)
    {
        if (! op.isGlyph())
            continue;

        if (previous == nullptr || previous->fill != op.fill)
            passes.emplace_back();

        passes.back().push_back (op);
        previous = &op;
    }

    // Whitespace is removed because spaces draw no glyphs and so never appear in a pass's text.
    const auto visible = passText.removeCharacters (" \t\r\n");

    for (auto& pass : passes)
    {
        juce::String written;

        for (const auto& op : pass)
            written << juce::String::charToString ((juce::juce_wchar) op.glyph);

        // n counts down only on passes whose text matches, so n is the index among matching
        // passes, not among all passes.
        if (written == visible && n-- == 0)
            return pass;
    }

    // An empty result means no pass matched, or fewer than n + 1 passes did.
    return {};
}

juce::Rectangle<float> RecordingContext::toDevice (juce::Rectangle<float> r) const
{
    return r.transformedBy (state().transform);
}

void RecordingContext::setOrigin (juce::Point<int> o)
{
    // The translation is applied before the existing transform, so the new origin is given in the
    // current user space, as nested components expect.
    state().transform = juce::AffineTransform::translation (o.toFloat()).followedBy (state().transform);
}

void RecordingContext::addTransform (const juce::AffineTransform& t)
{
    state().transform = t.followedBy (state().transform);
}

float RecordingContext::getPhysicalPixelScaleFactor()
{
    // The square root of the determinant's magnitude is the mean scale; a uniform scale of 2 gives
    // a determinant of 4 and a factor of 2.
    return std::sqrt (std::abs (state().transform.getDeterminant()));
}

bool RecordingContext::clipToRectangle (const juce::Rectangle<int>& r)
{
    // The clip is kept as a rectangle in device space, so it holds steady when the transform
    // changes later.
    state().clip = state().clip.getIntersection (toDevice (r.toFloat()));
    return ! isClipEmpty();
}

bool RecordingContext::clipToRectangleList (const juce::RectangleList<int>& list)
{
    // A rectangle list is reduced to its bounding box, so holes between its rectangles still count
    // as inside.
    return clipToRectangle (list.getBounds());
}

void RecordingContext::clipToPath (const juce::Path& path, const juce::AffineTransform& t)
{
    // Paths and image masks also clip by their bounding boxes only.
    state().clip = state().clip.getIntersection (toDevice (path.getBoundsTransformed (t)));
}

void RecordingContext::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t)
{
    state().clip = state().clip.getIntersection (toDevice (image.getBounds().toFloat().transformedBy (t)));
}

bool RecordingContext::clipRegionIntersects (const juce::Rectangle<int>& r)
{
    return state().clip.intersects (toDevice (r.toFloat()));
}

juce::Rectangle<int> RecordingContext::getClipBounds() const
{
    // Maps the device-space clip back through the inverse transform, so callers receive it in
    // their current coordinates.
    return state().clip.transformedBy (state().transform.inverted()).getSmallestIntegerContainer();
}

bool RecordingContext::isClipEmpty() const
{
    return state().clip.isEmpty();
}

void RecordingContext::saveState()
{
    stack.push_back (state());
}

void RecordingContext::restoreState()
{
    // The base state is never popped, so an extra restore leaves the initial state in place
    // instead of emptying the stack.
    if (stack.size() > 1)
        stack.pop_back();
}

void RecordingContext::beginTransparencyLayer (float opacity)
{
    saveState();
    // Layers multiply, so a 0.5 layer inside another 0.5 layer gives 0.25.
    state().layerOpacity *= opacity;
}

void RecordingContext::endTransparencyLayer()
{
    restoreState();
}

void RecordingContext::setFill (const juce::FillType& f)
{
    state().fill = f;
    // A new fill starts at full opacity, so a later setOpacity acts on it from scratch.
    state().opacity = 1.0f;
}

void RecordingContext::setOpacity (float newOpacity)
{
    // As the software renderer does: the fill's colour takes the opacity as its alpha.
    state().fill.setOpacity (newOpacity);
    state().opacity = newOpacity;
}

void RecordingContext::record (Kind kind, const juce::Path& pathInUserSpace, const juce::AffineTransform& pathTransform)
{
    Operation op;
    op.kind = kind;
    // The path's own transform is applied first, then the context's transform, so every recorded
    // path and bound is in device coordinates.
    op.transform = pathTransform.followedBy (state().transform);
    op.path = pathInUserSpace;
    op.path.applyTransform (op.transform);
    op.bounds = op.path.getBounds();
    op.fill = state().fill;
    // The layer opacity scales the alpha that is already there: a colour with alpha 0.8 inside a
    // 0.5 layer is logged with alpha 0.4.
    op.fill.colour = op.fill.colour.withMultipliedAlpha (state().layerOpacity);
    op.opacity = state().opacity;
    op.font = state().font;
    operations.push_back (op);
}

void RecordingContext::fillRect (const juce::Rectangle<int>& r, bool)
{
    // replaceExistingContents is ignored, so the result is logged as an ordinary fill.
    fillRect (r.toFloat());
}

void RecordingContext::fillRect (const juce::Rectangle<float>& r)
{
    juce::Path p;
    p.addRectangle (r);
    record (Kind::fill, p, {});
}

void RecordingContext::fillRectList (const juce::RectangleList<float>& list)
{
    juce::Path p;

    for (const auto& r : list)
        p.addRectangle (r);

    record (Kind::fill, p, {});
}

void RecordingContext::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    record (Kind::fill, path, t);
}

void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    juce::Path p;
    p.addRectangle (image.getBounds().toFloat());
    record (Kind::image, p, t);
}

void RecordingContext::drawLine (const juce::Line<float>& line)
{
    juce::Path p;
    p.startNewSubPath (line.getStart());
    p.lineTo (line.getEnd());
    record (Kind::line, p, {});
}

void RecordingContext::setFont (const juce::Font& f)
{
    state().font = f;
}

const juce::Font& RecordingContext::getFont()
{
    return state().font;
}

void RecordingContext::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    // The outline as the renderer places it: the typeface's unit-height glyph scaled to the font.
    const auto& font = state().font;
    juce::Path outline;

    if (auto typeface = font.getTypefacePtr())
        typeface->getOutlineForGlyph (glyphNumber, outline);

    const auto height = font.getHeight();
    record (Kind::glyph, outline,
            juce::AffineTransform::scale (height * font.getHorizontalScale(), height).followedBy (t));
    // The glyph number is set after record because record builds the operation without it; a font
    // without a typeface still logs the glyph, but with an empty outline.
    operations.back().glyph = glyphNumber;
}
} // namespace qvxtest

namespace qvxtest
{
RecordingContext recordDrawing (const std::function<void (juce::Graphics&)>& draw)
{
    RecordingContext context;

    {
        juce::Graphics g (context);
        draw (g);
    }

    return context;
}
} // namespace qvxtest

namespace qvxtest
{
juce::Path roundedRectangle (float x, float y, float width, float height, float cornerSize)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, width, height, cornerSize);
    return p;
}

void expectFills (const RecordingContext& drawn, const std::vector<ExpectedFill>& expected)
{
    const auto shapes = drawn.shapes();
    // ASSERT_EQ ends the function on a count mismatch, which keeps the loop's indexing into
    // expected in range.
    ASSERT_EQ (shapes.size(), expected.size());

    for (size_t i = 0; i < shapes.size(); ++i)
    {
        // Path equality is exact, so the expected path must be built with the same calls and
        // arguments that the drawing uses.
        EXPECT_TRUE (shapes[i].path == expected[i].path) << "fill " << i << " covers " << shapes[i].bounds.toString()
                                                         << ", expected " << expected[i].path.getBounds().toString();
        EXPECT_EQ (shapes[i].colour().getARGB(), expected[i].argb)
            << "fill " << i << " is 0x" << shapes[i].colour().toDisplayString (true) << ", expected 0x"
            << juce::Colour (expected[i].argb).toDisplayString (true);
    }
}

float verticalOffset (const std::vector<RecordingContext::Operation>& from,
                      const std::vector<RecordingContext::Operation>& to)
{
    // NaN makes any comparison with an expected distance fail when a pass was not found.
    if (from.empty() || to.empty())
        return std::numeric_limits<float>::quiet_NaN();

    // Only each pass's first glyph is used; with the first glyph placed at y 20 in from and y 23
    // in to, the result is 3.
    return to.front().transform.getTranslationY() - from.front().transform.getTranslationY();
}
} // namespace qvxtest
