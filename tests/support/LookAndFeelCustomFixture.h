/*
 * attach() gives a widget the look and a size before a test draws it. TearDown detaches the look
 * from all six widgets so none still refers to it when the fixture is destroyed.
 */
#pragma once

// The fixture of the base look's drawing tests: one widget of each kind with the look attached.

#include "support/RecordingContext.h"
#include "theme/LookAndFeelCustom.h"

#include <gtest/gtest.h>

namespace qvxtest
{
class LookAndFeelCustomFixture : public ::testing::Test
{
protected:
    template <typename ComponentType>
    void attach (ComponentType& component, int w, int h)
    {
        component.setLookAndFeel (&look);
        component.setSize (w, h);
    }

    void TearDown() override
    {
        // The casts give the initializer list a single element type.
        for (auto* c : { static_cast<juce::Component*> (&button), static_cast<juce::Component*> (&toggle),
                         static_cast<juce::Component*> (&label), static_cast<juce::Component*> (&combo),
                         static_cast<juce::Component*> (&slider), static_cast<juce::Component*> (&editor) })
            c->setLookAndFeel (nullptr);
    }

    LookAndFeelCustom look;
    juce::TextButton button { "OK" };
    juce::ToggleButton toggle { "Check" };
    juce::Label label { {}, "Hello" };
    juce::ComboBox combo;
    juce::Slider slider;
    juce::TextEditor editor;
};

// The alpha, 0 to 255, of the colour a recorded operation used.
inline juce::uint8 alphaOf (const qvxtest::RecordingContext::Operation& op)
{
    return op.colour().getAlpha();
}
} // namespace qvxtest
