/*
 * Opens the link's full address through the desktop services unless it is empty.
 */
#include "pages/WebLinkButton.h"

#include "platform/DesktopServices.h"

void WebLinkButton::clicked()
{
    const auto address = getURL();

    if (! address.isEmpty())
        DesktopServices::get().openWebAddress (address.toString (true));
}
