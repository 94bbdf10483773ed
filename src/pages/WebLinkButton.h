#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A hyperlink whose click opens its address through the desktop services (xdg-open with an
    argument vector, http and https only). JUCE's own HyperlinkButton launches the browser through
    a shell on Linux, which no address from the store may reach. */
class WebLinkButton : public juce::HyperlinkButton
{
public:
    WebLinkButton() = default;

    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebLinkButton)
};
