#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A link that opens its address in the user's web browser through the platform layer (JUCE's own
    hyperlink button would hand it to a shell). The address with its parameters is what opens; the
    button's tooltip, as JUCE sets it, shows the address without them. */
class WebLink : public juce::HyperlinkButton
{
public:
    WebLink() = default;
    ~WebLink() override = default;

    /** The regular face at height, underlined, not resized to the button, with this justification. */
    void setLinkFont (float height, juce::Justification placement);

protected:
    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebLink)
};
