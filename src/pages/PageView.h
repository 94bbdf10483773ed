#pragma once

#include "theme/LookAndFeelCustom.h"
#include "theme/LookAndFeelCustomSymbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of every page that the main component switches between by index. A page is a child of
    the main component only while it is the current page; the main component tells it when it is
    shown, when it is left and when the language changed.

    The page is drawn with the look it inherits from the main component; the two looks here are for
    its children (symbolLook for buttons whose text is an icon glyph, pageLook where a child needs
    the base look explicitly). Being members of the base, they outlive every child of a page. */
class PageView : public juce::Component, public juce::Button::Listener
{
public:
    PageView() = default;
    ~PageView() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The page has just become the current page (it is visible and inside the window). */
    virtual void pageShown() {}

    /** The page is being left for another page (it is still a visible child). */
    virtual void pageHidden() {}

    /** The language changed: the page sets its language-dependent texts again. */
    virtual void updateTexts() {}

protected:
    /** A page heading: the regular face at 35 px, no border, with the given justification. */
    static void setUpTitleLabel (juce::Label& label,
                                 juce::Justification justification = juce::Justification::centredLeft);

    LookAndFeelCustom pageLook;
    LookAndFeelCustomSymbol symbolLook;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageView)
};
