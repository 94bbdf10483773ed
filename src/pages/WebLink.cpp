#include "pages/WebLink.h"

#include "platform/DesktopServices.h"
#include "theme/FontResource.h"

void WebLink::setLinkFont (float height, juce::Justification placement)
{
    // setUnderline keeps the embedded face (changing the style flags would look the face up by name).
    auto linkFont = getRegularFont (height);
    linkFont.setUnderline (true);
    setFont (linkFont, false, placement);
}

void WebLink::clicked()
{
    const auto address = getURL().toString (true);

    // A link without an address yet opens nothing.
    if (address.isNotEmpty())
        openWebPage (address);
}
